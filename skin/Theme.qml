// The skin's colours. Text keeps at least 4.5:1 against its background and the borders of
// controls at least 3:1; disabled controls are dimmer on purpose.
import QtQuick

QtObject {
    readonly property color background: "#0d1016"
    readonly property color card: "#161b25"
    readonly property color line: "#262e3e"          // decorative frames, not controls
    readonly property color border: "#6b7590"        // controls: 3.3:1 or more on every card
    readonly property color borderHover: "#9aa3b5"
    readonly property color focus: "#ffd166"
    readonly property color danger: "#ff6b7a"
    readonly property color warn: "#ff8a5c"

    readonly property color ink: "#e8ecf4"
    readonly property color inkDim: "#9aa3b5"        // 5.9:1 or more on every card
    readonly property color inkDisabled: "#5f6778"

    readonly property color accent: "#3ee0c5"
    readonly property color accent2: "#7b6cff"
    readonly property color accentHover: "#5ef0d8"
    readonly property color accentPressed: "#2bc4ab"
    readonly property color accentLine: "#2c6a70"
    readonly property color inkOnAccent: "#0b0e14"

    readonly property color button: "#1e2533"
    readonly property color buttonHover: "#2a3347"
    readonly property color buttonPressed: "#14303a"
    readonly property color buttonActive: "#223043"
    readonly property color cardDisabled: "#141821"
    readonly property color tabCurrent: "#1c2736"
    readonly property color tooltip: "#222a3a"
    readonly property color meterOff: "#232a38"
}

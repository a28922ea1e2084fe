// The levels of what is heard now, left over right, as the program reads them from the engine.
// Segments light up to the level; nothing moves unless the levels change.
import QtQuick

Column {
    id: meter
    property int levelLeft: 0   // 0 to 100
    property int levelRight: 0
    property int segments: 16
    spacing: 3
    Accessible.role: Accessible.Indicator
    Accessible.name: "Levels"
    Accessible.description: "Left " + levelLeft + "%, right " + levelRight + "%"

    Repeater {
        model: 2
        Row {
            required property int index
            readonly property int level: index === 0 ? meter.levelLeft : meter.levelRight
            spacing: 2
            Text {
                text: index === 0 ? "L" : "R"
                color: theme.inkDim
                font.pixelSize: 9
                width: 10
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Repeater {
                model: meter.segments
                Rectangle {
                    required property int index
                    readonly property bool lit: parent.level * meter.segments >= (index + 1) * 100 - 50
                    width: 7
                    height: 6
                    radius: 1
                    color: !lit ? theme.meterOff
                         : index >= meter.segments - 2 ? theme.warn
                         : index >= meter.segments - 5 ? theme.accent2 : theme.accent
                }
            }
        }
    }
}

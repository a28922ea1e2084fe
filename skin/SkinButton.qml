// A rounded button of the skin: hover and press feedback, a tooltip, keyboard focus with Tab,
// and an accessible name. Raises `command` through the skin when enabled.
import QtQuick

Rectangle {
    id: button
    property string command: ""
    property string icon: ""
    property string label: ""
    // What the button does, for the tooltip and screen readers; the label when empty.
    property string tip: ""
    property bool accented: false
    property bool active: false
    property bool enabledState: true
    // One of the window's own buttons (close, minimise, help): live while a ripping job runs.
    property bool windowButton: false
    // Held while a job runs: the program takes nothing else then.
    readonly property bool held: face.busy && !windowButton
    // Drawn as disabled while still pressable, for a button whose press explains why nothing
    // can be done yet.
    property bool looksEnabled: enabledState && !held
    // A short state for screen readers ("unsaved changes"); empty when there is none.
    property string note: ""
    property int iconSize: 18
    readonly property bool hovered: area.containsMouse
    readonly property string accessibleName: tip !== "" ? tip : label
    readonly property string accessibleDescription: note !== "" ? note
                                                  : (looksEnabled ? "" : "Not available now")

    signal activated()

    function activate() {
        if (!enabledState || held) return
        if (command !== "") face.send(command)
        activated()
    }

    radius: height / 2
    width: 44
    height: 44
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? theme.focus
                : active ? theme.accent
                : (hovered && looksEnabled) ? theme.borderHover : theme.border
    color: !looksEnabled ? theme.cardDisabled
         : accented ? (area.pressed ? theme.accentPressed : (hovered ? theme.accentHover : theme.accent))
         : area.pressed ? theme.buttonPressed : (hovered ? theme.buttonHover : (active ? theme.buttonActive : theme.button))
    Behavior on color { ColorAnimation { duration: 120 } }

    activeFocusOnTab: true
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.focusable: true
    Accessible.onPressAction: activate()

    Row {
        anchors.centerIn: parent
        spacing: 7
        Glyph {
            visible: button.icon !== ""
            kind: button.icon
            width: button.iconSize
            height: button.iconSize
            anchors.verticalCenter: parent.verticalCenter
            tint: !button.looksEnabled ? theme.inkDisabled
                : button.accented ? theme.inkOnAccent : (button.active ? theme.accent : theme.ink)
        }
        Text {
            visible: button.label !== ""
            text: button.label
            color: !button.looksEnabled ? theme.inkDisabled
                 : button.accented ? theme.inkOnAccent : (button.active ? theme.accent : theme.ink)
            font.pixelSize: 13
            font.bold: button.accented || button.active
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.looksEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
    }

    ToolTipBox {
        text: button.accessibleName
        shown: button.hovered && button.tip !== ""
    }
}

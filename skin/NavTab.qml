// A tab of the navigation column: lit while its panel is the one shown.
import QtQuick

Rectangle {
    id: tab
    property string command: ""
    property string key: ""
    property string label: ""
    property string hint: ""
    property string icon: ""
    readonly property bool current: face.panelShown === key

    function activate() { face.send(command) }

    width: 164
    height: 44
    radius: 10
    color: current ? theme.tabCurrent : (tabArea.containsMouse ? theme.buttonHover : "transparent")
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? theme.focus : (current ? theme.accentLine : "transparent")
    Behavior on color { ColorAnimation { duration: 150 } }

    activeFocusOnTab: true
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.description: hint
    Accessible.focusable: true
    Accessible.selectable: true
    Accessible.selected: current
    Accessible.onPressAction: activate()

    Rectangle {
        width: 3
        radius: 2
        height: 24
        visible: tab.current
        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
        color: theme.accent
    }
    Glyph {
        id: tabIcon
        kind: tab.icon
        width: 16
        height: 16
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        tint: tab.current ? theme.accent : theme.inkDim
    }
    Column {
        anchors { left: tabIcon.right; leftMargin: 10; right: parent.right; rightMargin: 6
                  verticalCenter: parent.verticalCenter }
        spacing: 1
        Text {
            width: parent.width
            text: tab.label
            color: theme.ink
            font.pixelSize: 14
            font.bold: tab.current
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            objectName: "hintText"
            width: parent.width
            text: tab.hint
            color: theme.inkDim
            font.pixelSize: 10
            elide: Text.ElideRight
            visible: tab.hint !== ""
            Accessible.ignored: true
        }
    }
    MouseArea {
        id: tabArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.activate()
    }
}

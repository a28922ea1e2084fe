// A small tooltip under its parent, shown after the pointer has rested on it for a moment.
import QtQuick

Rectangle {
    id: tipBox
    property string text: ""
    property bool shown: false
    // Where the tip sits relative to its parent: below unless there is no room.
    property bool above: false

    visible: opacity > 0
    opacity: 0
    z: 100
    width: tipText.implicitWidth + 16
    height: tipText.implicitHeight + 8
    radius: 5
    color: theme.tooltip
    border.width: 1
    border.color: theme.borderHover
    y: above ? -height - 6 : parent.height + 6
    Accessible.ignored: true

    Text {
        id: tipText
        anchors.centerIn: parent
        text: tipBox.text
        color: theme.ink
        font.pixelSize: 11
    }

    Timer {
        id: delay
        interval: 600
        onTriggered: {
            // Centred under the parent, kept inside the window.
            const at = tipBox.parent.mapToItem(null, 0, 0)
            const centred = (tipBox.parent.width - tipBox.width) / 2
            tipBox.x = Math.max(4 - at.x, Math.min(centred, face.width - 4 - at.x - tipBox.width))
            tipBox.opacity = 1
        }
    }
    onShownChanged: {
        if (shown) delay.restart()
        else { delay.stop(); opacity = 0 }
    }
    Behavior on opacity { NumberAnimation { duration: 120 } }
}

// A small tooltip for the item it is declared in, shown after the pointer has rested on it for a
// moment. It is drawn in the window's tip layer, above everything else, and kept inside the
// window: under its item where there is room, else above it.
import QtQuick

Rectangle {
    id: tipBox
    property string text: ""
    property bool shown: false
    // The item the tip belongs to: where it is declared.
    property Item target: null

    visible: opacity > 0
    opacity: 0
    width: tipText.implicitWidth + 16
    height: tipText.implicitHeight + 8
    radius: 5
    color: theme.tooltip
    border.width: 1
    border.color: theme.borderHover
    Accessible.ignored: true

    Component.onCompleted: {
        target = parent
        // The face's tip layer lies above every other item of the window.
        if (typeof face !== "undefined" && face.tipLayer) parent = face.tipLayer
    }

    Text {
        id: tipText
        anchors.centerIn: parent
        text: tipBox.text
        color: theme.ink
        font.pixelSize: 11
    }

    // Puts the tip beside its item, inside the window of size w x h.
    function place(w, h) {
        const at = target.mapToItem(parent, 0, 0)
        const centred = at.x + (target.width - width) / 2
        x = Math.max(4, Math.min(centred, w - 4 - width))
        const below = at.y + target.height + 6
        y = below + height <= h - 4 ? below : Math.max(4, at.y - height - 6)
    }

    Timer {
        id: delay
        interval: 600
        onTriggered: {
            tipBox.place(tipBox.parent.width, tipBox.parent.height)
            tipBox.opacity = 1
        }
    }
    onShownChanged: {
        if (shown) delay.restart()
        else { delay.stop(); opacity = 0 }
    }
    Behavior on opacity { NumberAnimation { duration: 120 } }
}

// A compact disc. It turns while something plays, a few steps a second (smooth enough for the
// eye, light enough to cost little), and stands still otherwise.
import QtQuick

Item {
    id: disc
    property bool turning: false
    width: 96
    height: 96
    Accessible.ignored: true

    Item {
        id: platter
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#3b4660" }
                GradientStop { position: 0.45; color: "#1c2230" }
                GradientStop { position: 0.55; color: "#26304a" }
                GradientStop { position: 1.0; color: "#141925" }
            }
            border.width: 1
            border.color: "#4a5878"
        }
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.centerIn: parent
                width: disc.width * (0.86 - index * 0.14)
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06 + index * 0.02)
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: disc.width * 0.36
            height: width
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0.0; color: theme.accent }
                GradientStop { position: 1.0; color: theme.accent2 }
            }
        }
        // The sheen that shows the disc turning.
        Rectangle {
            width: disc.width * 0.4
            height: 3
            radius: 1.5
            x: disc.width * 0.54
            y: disc.height * 0.49
            color: Qt.rgba(1, 1, 1, 0.22)
        }
        Rectangle {
            anchors.centerIn: parent
            width: disc.width * 0.09
            height: width
            radius: width / 2
            color: theme.background
            border.width: 1
            border.color: theme.border
        }
    }

    Timer {
        interval: 100
        repeat: true
        running: disc.turning
        onTriggered: platter.rotation = (platter.rotation + 12) % 360
    }
}

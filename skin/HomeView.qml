// The screen area while no panel is in front: how to start, and the keys that work anywhere.
import QtQuick

Rectangle {
    id: home
    radius: 12
    color: theme.card
    border.width: 1
    border.color: theme.line
    Accessible.role: Accessible.StaticText
    Accessible.name: "Home"

    Column {
        x: 28; y: 28
        width: parent.width - 56
        spacing: 10
        Text {
            width: parent.width
            text: face.playEnabled ? "The disc is ready" : "No audio CD"
            color: theme.ink
            font.pixelSize: 22
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            color: theme.inkDim
            font.pixelSize: 13
            lineHeight: 1.25
            text: face.playEnabled
                  ? "Open Tracks to tick the tracks to rip, then press Rip tracks. Press play to listen."
                  : "Insert an audio CD, or choose another drive under CD Drive."
        }
        Item { width: 1; height: 10 }
        Text { text: "Keys"; color: theme.accent; font.pixelSize: 12; font.bold: true }
        Grid {
            columns: 2
            columnSpacing: 18
            rowSpacing: 6
            Repeater {
                model: [
                    ["Space", "Play or pause"], ["S", "Stop"],
                    ["Left / Right", "Previous or next track"], ["Home / End", "First or last track"],
                    ["E", "Open or close the drive"], ["L", "Lock or unlock the door"],
                    ["R", "Rip the ticked tracks"], ["Esc", "Hide the panel"],
                    ["Tab", "Move between the controls"], ["F1", "Help"]
                ]
                Text {
                    required property var modelData
                    text: "<b>" + modelData[0] + "</b>  " + modelData[1]
                    textFormat: Text.StyledText
                    color: theme.inkDim
                    font.pixelSize: 12
                    width: 215
                    elide: Text.ElideRight
                }
            }
        }
    }
}

// What plays, as the program reports it: state, track and title, artist and album, position and
// length, and the levels heard. Visible whatever panel is in front.
import QtQuick

Rectangle {
    id: strip
    radius: 12
    color: theme.card
    border.width: 1
    border.color: theme.line

    readonly property string trackNumber: _root.TrackNumber
    readonly property string title: _root.TrackTitle
    readonly property string artist: _root.Artist
    readonly property string album: _root.Album
    readonly property string position: _root.PositionText
    readonly property string length: _root.LengthText
    readonly property string stateText: !face.playEnabled && face.playState === "stopped" ? "No audio tracks"
                                      : face.playing ? "Playing" : face.paused ? "Paused" : "Stopped"

    Accessible.role: Accessible.StaticText
    Accessible.name: "Now playing"
    Accessible.description: stateText + (trackNumber !== "" ? ", track " + trackNumber : "")
                            + (title !== "" ? ", " + title : "")
                            + (position !== "" ? ", " + position + " of " + length : "")

    Disc {
        id: disc
        x: 14; y: 14
        width: 96; height: 96
        turning: face.playing && face.awake
        visible: !cover.visible
    }

    // The release's front cover, when the lookup found one, in place of the disc.
    Image {
        id: cover
        objectName: "coverImage"
        x: disc.x; y: disc.y
        width: disc.width; height: disc.height
        source: _root.Cover
        sourceSize.width: 192
        fillMode: Image.PreserveAspectCrop
        visible: source != "" && status === Image.Ready
    }

    Column {
        x: 126; y: 12
        width: parent.width - x - 14
        spacing: 3
        Row {
            spacing: 7
            Rectangle {
                width: 9; height: 9; radius: 4.5
                anchors.verticalCenter: parent.verticalCenter
                color: face.playing ? theme.accent : face.paused ? theme.focus : theme.inkDim
            }
            Text {
                objectName: "playStateText"
                text: strip.stateText
                color: theme.ink
                font.pixelSize: 12
                font.bold: true
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1
            }
        }
        Text {
            objectName: "trackText"
            width: parent.width
            text: strip.trackNumber === "" ? (face.playEnabled ? "Press play, or double-click a track" : "Insert an audio CD")
                : "Track " + strip.trackNumber + (strip.title !== "" ? "  ·  " + strip.title : "")
            color: theme.ink
            font.pixelSize: 17
            font.bold: strip.trackNumber !== ""
            elide: Text.ElideRight
        }
        Text {
            objectName: "albumText"
            width: parent.width
            text: strip.artist === "" && strip.album === "" ? " "
                : strip.artist + (strip.album !== "" ? "  —  " + strip.album : "")
            color: theme.inkDim
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Item { width: 1; height: 4 }
        Row {
            spacing: 16
            Text {
                objectName: "timeText"
                text: strip.position === "" ? "--:-- / --:--" : strip.position + " / " + strip.length
                color: strip.position === "" ? theme.inkDim : theme.ink
                font.pixelSize: 15
                font.family: "DejaVu Sans Mono"
                anchors.verticalCenter: parent.verticalCenter
            }
            LevelMeter {
                objectName: "levelMeter"
                anchors.verticalCenter: parent.verticalCenter
                levelLeft: face.playing ? Number(_root.LevelLeft) : 0
                levelRight: face.playing ? Number(_root.LevelRight) : 0
            }
        }
    }

    // The door as the drive reports it; pressing the badge of a locked door unlocks it.
    readonly property string doorText: face.door === "open" ? "Door open"
                                     : face.locked ? "Door locked" : "Door unlocked"
    Rectangle {
        id: lockBadge
        anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 10 }
        width: lockRow.implicitWidth + 18; height: 22; radius: 11
        color: face.locked ? "#2b2233" : "transparent"
        border.width: 1
        border.color: face.locked ? "#c9a8ff" : theme.line
        Accessible.role: face.locked ? Accessible.Button : Accessible.StaticText
        Accessible.name: face.locked ? "Door locked: unlock it" : strip.doorText
        Accessible.onPressAction: if (face.locked) face.send("IDC_FS_unlock")
        Row {
            id: lockRow
            anchors.centerIn: parent
            spacing: 5
            Glyph { kind: face.door === "open" ? "eject" : face.locked ? "lock" : "unlock"; width: 11; height: 11; tint: face.locked ? "#c9a8ff" : theme.inkDim; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "lockText"
                text: strip.doorText
                color: face.locked ? "#c9a8ff" : theme.inkDim
                font.pixelSize: 10
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: face.locked
            cursorShape: face.locked ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: face.send("IDC_FS_unlock")
        }
    }
}

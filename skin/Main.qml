// Quillmere's face: the whole window, 700 x 603 unless the user makes it taller by its bottom
// edge. The program's panels of controls lie in the screen area (180..690 x 180..535, and lower
// by what the window grew) when a tab brings one forward; the skin keeps that area for its own
// home view while no panel shows, and lays its controls out around it: what sits below the
// screen moves down with the bottom edge.
//
// The program writes its variables into the context property _root and announces every write
// through movie.variableSet(name, value); each press here raises one command through fsCommand.
// Everything shown about the player (its state, track, title, times and levels) comes from those
// variables: the skin never guesses from the buttons pressed.
import QtQuick

Rectangle {
    id: face
    width: 700
    height: 603
    color: theme.background
    focus: true

    signal fsCommand(string command, string args)

    Theme { id: theme }

    // --- what the program tells the skin ---------------------------------------------------------
    // The transport buttons follow the list, once its ChangeStatus flag arrives.
    property bool playEnabled: false
    property bool previousEnabled: false
    property bool nextEnabled: false
    property bool beginEnabled: false
    property bool endEnabled: false
    property bool stopEnabled: false
    property bool pauseEnabled: false
    property bool locked: false
    // The panels hold choices that are not saved.
    readonly property bool unsaved: _root.Unsaved === "1"
    // At least one track is ticked for ripping.
    readonly property bool anyTicked: _root.TracksTicked === "1"
    // The drive's door as the drive reports it: "open", "locked", "closed", or "" for no drive.
    readonly property string door: _root.Door
    // A ripping job may run: only the window's own buttons work meanwhile.
    readonly property bool busy: _root.Busy === "1"
    // The player as the engine reports it: "playing", "paused" or "stopped".
    readonly property string playState: _root.PlayState === "" ? "stopped" : _root.PlayState
    readonly property bool playing: playState === "playing"
    readonly property bool paused: playState === "paused"
    // The panel in front: "tracks", "drive", "format", "folder", or "" for the home view.
    readonly property string panelShown: _root.PanelShown
    // Nothing animates while nobody can see the window.
    readonly property bool awake: !movie.asleep

    function send(command) { fsCommand(command, "") }

    // Where every tooltip is drawn: above all the other items of the window.
    property alias tipLayer: tipLayerItem

    function applyStatus() {
        playEnabled = _root.PlayEnabled === "1"
        previousEnabled = _root.PreviousEnabled === "1"
        nextEnabled = _root.NextEnabled === "1"
        beginEnabled = _root.BeginEnabled === "1"
        endEnabled = _root.EndEnabled === "1"
        stopEnabled = _root.StopEnabled === "1"
        pauseEnabled = _root.PauseEnabled === "1"
    }

    Connections {
        target: movie
        function onVariableSet(name, value) {
            if (name === "ChangeStatus")
                face.applyStatus()
            else if (name === "lockFlag")
                face.locked = _root.lock === "1"
            else if (name === "Door" && value !== "open")
                face.locked = value === "locked"   // a refused lock request shows as it is
        }
    }

    Accessible.role: Accessible.Client
    Accessible.name: "Quillmere"

    // Anywhere without a control of its own moves the window.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: face.send("IDC_FS_Drag")
    }

    // Keys that work wherever the focus is, unless the focused control takes them.
    Keys.onPressed: (event) => {
        const keys = {
            [Qt.Key_Space]: face.playing ? "IDC_FS_Pause" : "IDC_FS_Play",
            [Qt.Key_S]: "IDC_FS_Stop", [Qt.Key_Left]: "IDC_FS_Previous",
            [Qt.Key_Right]: "IDC_FS_Next", [Qt.Key_Home]: "IDC_FS_Begin",
            [Qt.Key_End]: "IDC_FS_End", [Qt.Key_E]: "IDC_FS_OpenFiles",
            [Qt.Key_L]: face.locked ? "IDC_FS_Unlock" : "IDC_FS_lock",
            [Qt.Key_R]: "IDC_FS_ExtractBtn", [Qt.Key_F1]: "IDC_FS_Help",
            [Qt.Key_Escape]: "IDC_FS_Hide"
        }
        const command = keys[event.key]
        if (command !== undefined) {
            face.send(command)
            event.accepted = true
        }
    }

    // --- the title band: name, window buttons and what plays -------------------------------------
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 2
        color: theme.accent
        opacity: 0.55
    }

    Column {
        x: 18; y: 18
        width: 150
        spacing: 3
        Row {
            spacing: 8
            Glyph { kind: "disc"; width: 22; height: 22; tint: theme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Quillmere"
                color: theme.ink
                font.pixelSize: 20
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            width: parent.width
            text: "Audio CD player & ripper"
            color: theme.inkDim
            font.pixelSize: 11
            elide: Text.ElideRight
        }
        Text {
            objectName: "versionText"
            width: parent.width
            text: _root.VersionNo === "" ? "" : "Version " + _root.VersionNo
            color: theme.inkDim
            font.pixelSize: 10
        }
    }

    Row {
        id: windowButtons
        anchors { right: parent.right; rightMargin: 10; top: parent.top; topMargin: 10 }
        spacing: 4
        // The grip: press and drag to move the window.
        Rectangle {
            id: grip
            width: 22; height: 28; radius: 6
            color: gripArea.containsMouse ? theme.buttonHover : "transparent"
            Accessible.role: Accessible.Grip
            Accessible.name: "Move the window"
            Glyph { anchors.centerIn: parent; kind: "grip"; width: 14; height: 14; tint: theme.inkDim }
            MouseArea {
                id: gripArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.SizeAllCursor
                onPressed: face.send("IDC_FS_Drag")
            }
            ToolTipBox { text: "Move the window"; shown: gripArea.containsMouse && !gripArea.pressed }
        }
        SkinButton { objectName: "helpButton"; windowButton: true; width: 28; height: 28; iconSize: 14; icon: "help"; command: "IDC_FS_Help"; tip: "Help (F1)" }
        SkinButton { objectName: "settingsButton"; width: 28; height: 28; iconSize: 16; icon: "gear"; command: "IDC_FS_General"; tip: "Settings: the rip folder" }
        SkinButton { objectName: "minimizeButton"; windowButton: true; width: 28; height: 28; iconSize: 14; icon: "minimize"; command: "IDC_FS_Minimize"; tip: "Minimise" }
        SkinButton {
            objectName: "closeButton"
            windowButton: true
            width: 28; height: 28; iconSize: 14; icon: "close"; command: "IDC_FS_Close"; tip: "Close Quillmere"
            border.color: activeFocus ? theme.focus : (hovered ? theme.danger : theme.border)
        }
    }

    NowPlayingStrip {
        id: strip
        x: 180; y: 46; width: 510; height: 124
    }

    // --- the navigation column --------------------------------------------------------------------
    Column {
        id: navigation
        x: 8; y: 180
        spacing: 4
        NavTab { objectName: "homeTab"; key: ""; label: "Now Playing"; hint: "Hide the panels"; icon: "disc"; command: "IDC_FS_Hide" }
        NavTab { objectName: "tracksTab"; key: "tracks"; label: "Tracks"; hint: "Tick tracks, play"; icon: "tracks"; command: "IDC_FS_ShowExtract" }
        NavTab { objectName: "driveTab"; key: "drive"; label: "CD Drive"; hint: "Drive and abilities"; icon: "disc"; command: "IDC_FS_CD Drive" }
        NavTab { objectName: "formatTab"; key: "format"; label: "Format"; hint: "WAV, FLAC, MP3\u2026"; icon: "format"; command: "IDC_FS_output format" }
        NavTab { objectName: "folderTab"; key: "folder"; label: "Folder"; hint: "Where rips are saved"; icon: "folder"; command: "IDC_FS_ShowSettings" }
    }
    SkinButton {
        objectName: "hideButton"
        x: 8; y: navigation.y + navigation.height + 10
        width: 164; height: 32; radius: 10
        icon: "hide"; iconSize: 14; label: "Hide panel"; command: "IDC_FS_Extract"
        tip: "Hide the panel (Esc)"
        enabledState: face.panelShown !== ""
    }
    Row {
        x: 8; y: face.height - 104
        spacing: 8
        SkinButton {
            objectName: "saveButton"; width: 78; height: 34; command: "IDC_FS_Apply"; accented: true
            label: face.unsaved ? "Save \u2022" : "Save"
            note: face.unsaved ? "unsaved changes" : ""
            tip: face.unsaved ? "Save the settings: some changes are not saved" : "Save the settings"
        }
        SkinButton { objectName: "revertButton"; width: 78; height: 34; label: "Revert"; command: "IDC_FS_Settings"; tip: "Back to the saved settings" }
    }

    // --- the screen: the panels' place, with the home view behind them ---------------------------
    HomeView {
        x: 180; y: 180; width: 510; height: face.height - 248
        visible: face.panelShown === ""
    }
    // The heading above the track panel, which lies a little lower than the others.
    Text {
        x: 186; y: 186; width: 498; height: 44
        visible: face.panelShown === "tracks"
        text: "Tracks"
        color: theme.ink
        font.pixelSize: 18
        font.bold: true
        verticalAlignment: Text.AlignVCenter
    }

    // --- the deck: transport, door, lock and rip --------------------------------------------------
    Rectangle {
        id: deck
        objectName: "deck"
        x: 8; y: face.height - 60; width: 684; height: 54
        radius: 12
        color: theme.card
        border.width: 1
        border.color: theme.line

        Row {
            id: transport
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 6
            SkinButton { objectName: "beginButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "begin"; command: "IDC_FS_Begin"; enabledState: face.beginEnabled; tip: "First track (Home)" }
            SkinButton { objectName: "previousButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "previous"; command: "IDC_FS_Previous"; enabledState: face.previousEnabled; tip: "Previous track (Left)" }
            SkinButton { objectName: "stopButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "stop"; command: "IDC_FS_Stop"; enabledState: face.stopEnabled; tip: "Stop (S)" }
            SkinButton {
                objectName: "playButton"
                width: 46; height: 46; iconSize: 20
                anchors.verticalCenter: parent.verticalCenter
                icon: "play"; command: "IDC_FS_Play"; accented: true; enabledState: face.playEnabled
                active: face.playing
                tip: face.paused ? "Resume (Space)" : "Play (Space)"
            }
            SkinButton { objectName: "pauseButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "pause"; command: "IDC_FS_Pause"; enabledState: face.pauseEnabled; active: face.paused; tip: "Pause (Space)" }
            SkinButton { objectName: "nextButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "next"; command: "IDC_FS_Next"; enabledState: face.nextEnabled; tip: "Next track (Right)" }
            SkinButton { objectName: "endButton"; width: 38; height: 38; iconSize: 16; anchors.verticalCenter: parent.verticalCenter; icon: "end"; command: "IDC_FS_End"; enabledState: face.endEnabled; tip: "Last track (End)" }
        }

        Row {
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 8
            SkinButton { objectName: "ejectButton"; width: 92; height: 36; icon: "eject"; iconSize: 14; label: "Eject"; command: "IDC_FS_OpenFiles"; tip: "Open or close the drive (E)" }
            SkinButton {
                objectName: "lockButton"
                width: 100; height: 36; iconSize: 14
                icon: face.locked ? "lock" : "unlock"
                label: face.locked ? "Unlock" : "Lock"
                active: face.locked
                command: face.locked ? "IDC_FS_Unlock" : "IDC_FS_lock"
                tip: face.locked ? "Unlock the drive's door (L)" : "Lock the drive's door (L)"
            }
            SkinButton {
                objectName: "ripButton"
                width: 132; height: 36; icon: "rip"; iconSize: 14; label: "Rip tracks"
                command: "IDC_FS_ExtractBtn"; accented: true; enabledState: face.playEnabled
                // Pressed with nothing ticked, it says what to do first.
                looksEnabled: face.playEnabled && face.anyTicked && !held
                note: face.playEnabled && !face.anyTicked ? "no track is ticked" : ""
                tip: face.playEnabled && !face.anyTicked ? "Tick the tracks to rip first (Tracks tab)"
                                                         : "Rip the ticked tracks (R)"
            }
        }
    }

    // The bottom edge makes the window taller (the panels' places stay, the track list grows).
    Item {
        objectName: "resizeEdge"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 6
        Accessible.role: Accessible.Grip
        Accessible.name: "Make the window taller"
        Rectangle {
            anchors.centerIn: parent
            width: 48; height: 3; radius: 1.5
            color: edgeArea.containsMouse ? theme.accent : theme.line
        }
        MouseArea {
            id: edgeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.SizeVerCursor
            onPressed: face.send("IDC_FS_Resize")
        }
        ToolTipBox { text: "Drag to make the window taller"; shown: edgeArea.containsMouse && !edgeArea.pressed }
    }

    Item {
        id: tipLayerItem
        objectName: "tipLayer"
        anchors.fill: parent
        z: 1000
    }
}

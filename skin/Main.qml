// Quillmere's face: the whole 700 x 603 window. The program's panels of controls are laid over
// the screen area on the left (x 12..520, y 12..365) when a tab brings them forward; the skin
// keeps that area for its own display while no panel is showing.
//
// The program writes its variables into the context property _root and announces every write
// through movie.variableSet(name, value); each press here raises one command through fsCommand.
import QtQuick

Rectangle {
    id: face
    width: 700
    height: 603
    color: "#0d1016"
    focus: true

    signal fsCommand(string command, string args)

    // --- colours ------------------------------------------------------------------------------
    readonly property color accent: "#3ee0c5"
    readonly property color accent2: "#7b6cff"
    readonly property color ink: "#e8ecf4"
    readonly property color inkDim: "#8b93a7"
    readonly property color inkFaint: "#4a5163"
    readonly property color card: "#161b25"
    readonly property color cardHi: "#1e2533"
    readonly property color line: "#262e3e"

    // --- state the program tells the skin -------------------------------------------------------
    property bool playEnabled: false
    property bool previousEnabled: false
    property bool nextEnabled: false
    property bool beginEnabled: false
    property bool endEnabled: false
    property bool stopEnabled: false
    property bool pauseEnabled: false
    property bool locked: false
    // The skin's own idea of the transport, from the buttons pressed here.
    property string transport: "stopped"
    // The tab last brought forward, "" while the skin's own display shows.
    property string panel: ""

    function send(command) { fsCommand(command, "") }

    function applyStatus() {
        playEnabled = _root.PlayEnabled === "1"
        previousEnabled = _root.PreviousEnabled === "1"
        nextEnabled = _root.NextEnabled === "1"
        beginEnabled = _root.BeginEnabled === "1"
        endEnabled = _root.EndEnabled === "1"
        stopEnabled = _root.StopEnabled === "1"
        pauseEnabled = _root.PauseEnabled === "1"
        if (!playEnabled) transport = "stopped"
    }

    Connections {
        target: movie
        function onVariableSet(name, value) {
            if (name === "ChangeStatus")
                face.applyStatus()
            else if (name === "lockFlag")
                face.locked = _root.lock === "1"
        }
    }

    // Anywhere without a control of its own moves the window.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: face.send("IDC_FS_Drag")
    }

    Keys.onPressed: (event) => {
        const keys = {
            [Qt.Key_Space]: face.transport === "playing" ? "IDC_FS_Pause" : "IDC_FS_Play",
            [Qt.Key_S]: "IDC_FS_Stop", [Qt.Key_Left]: "IDC_FS_Previous",
            [Qt.Key_Right]: "IDC_FS_Next", [Qt.Key_Home]: "IDC_FS_Begin",
            [Qt.Key_End]: "IDC_FS_End", [Qt.Key_E]: "IDC_FS_OpenFiles",
            [Qt.Key_L]: face.locked ? "IDC_FS_Unlock" : "IDC_FS_lock",
            [Qt.Key_R]: "IDC_FS_ExtractBtn", [Qt.Key_F1]: "IDC_FS_Help",
            [Qt.Key_Escape]: "IDC_FS_Hide"
        }
        const command = keys[event.key]
        if (command !== undefined) {
            transportPressed(command)
            face.send(command)
            event.accepted = true
        }
    }

    function transportPressed(command) {
        if (command === "IDC_FS_Play" || command === "IDC_FS_Next" || command === "IDC_FS_Previous"
                || command === "IDC_FS_Begin" || command === "IDC_FS_End")
            transport = playEnabled ? "playing" : "stopped"
        else if (command === "IDC_FS_Pause")
            transport = transport === "paused" ? "playing" : (transport === "playing" ? "paused" : transport)
        else if (command === "IDC_FS_Stop" || command === "IDC_FS_OpenFiles" || command === "IDC_FS_ExtractBtn")
            transport = "stopped"
    }

    // --- background -----------------------------------------------------------------------------
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#121623" }
            GradientStop { position: 0.55; color: "#0d1016" }
            GradientStop { position: 1.0; color: "#0a0c11" }
        }
    }

    // The animated accent: a glow that runs along the top edge.
    Item {
        id: topGlow
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 3
        clip: true
        Rectangle { anchors.fill: parent; color: "#1a2030" }
        Rectangle {
            id: glowRunner
            width: 260; height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: face.accent }
                GradientStop { position: 1.0; color: "transparent" }
            }
            NumberAnimation on x {
                from: -260; to: 700; duration: 4200; loops: Animation.Infinite
                easing.type: Easing.InOutSine
            }
        }
    }

    // --- inline components ------------------------------------------------------------------------

    // A vector icon drawn once; kind names the picture.
    component Glyph: Canvas {
        id: glyph
        property string kind: "play"
        property color tint: face.ink
        width: 18; height: 18
        onTintChanged: requestPaint()
        onKindChanged: requestPaint()
        onPaint: {
            const g = getContext("2d")
            const w = width, h = height
            g.reset()
            g.fillStyle = tint
            g.strokeStyle = tint
            g.lineWidth = Math.max(1.6, w / 10)
            g.lineCap = "round"
            g.lineJoin = "round"
            function tri(x0, dir) {  // a triangle pointing right (dir 1) or left (dir -1)
                g.beginPath()
                const tw = w * 0.42
                if (dir > 0) { g.moveTo(x0, h * 0.18); g.lineTo(x0 + tw, h * 0.5); g.lineTo(x0, h * 0.82) }
                else { g.moveTo(x0 + tw, h * 0.18); g.lineTo(x0, h * 0.5); g.lineTo(x0 + tw, h * 0.82) }
                g.closePath(); g.fill()
            }
            switch (kind) {
            case "play": g.beginPath(); g.moveTo(w * 0.28, h * 0.14); g.lineTo(w * 0.86, h * 0.5)
                g.lineTo(w * 0.28, h * 0.86); g.closePath(); g.fill(); break
            case "pause": g.fillRect(w * 0.22, h * 0.16, w * 0.2, h * 0.68)
                g.fillRect(w * 0.58, h * 0.16, w * 0.2, h * 0.68); break
            case "stop": g.fillRect(w * 0.2, h * 0.2, w * 0.6, h * 0.6); break
            case "next": tri(w * 0.1, 1); tri(w * 0.48, 1); break
            case "previous": tri(w * 0.1, -1); tri(w * 0.48, -1); break
            case "begin": g.fillRect(w * 0.12, h * 0.18, w * 0.12, h * 0.64); tri(w * 0.3, -1); tri(w * 0.56, -1); break
            case "end": tri(w * 0.02, 1); tri(w * 0.28, 1); g.fillRect(w * 0.76, h * 0.18, w * 0.12, h * 0.64); break
            case "eject": g.beginPath(); g.moveTo(w * 0.5, h * 0.12); g.lineTo(w * 0.88, h * 0.58)
                g.lineTo(w * 0.12, h * 0.58); g.closePath(); g.fill()
                g.fillRect(w * 0.12, h * 0.7, w * 0.76, h * 0.14); break
            case "lock": case "unlock":
                g.fillRect(w * 0.18, h * 0.46, w * 0.64, h * 0.44)
                g.beginPath()
                if (kind === "lock") { g.moveTo(w * 0.32, h * 0.46); g.lineTo(w * 0.32, h * 0.32)
                    g.arc(w * 0.5, h * 0.32, w * 0.18, Math.PI, 0, false); g.lineTo(w * 0.68, h * 0.46) }
                else { g.moveTo(w * 0.32, h * 0.46); g.lineTo(w * 0.32, h * 0.26)
                    g.arc(w * 0.5, h * 0.26, w * 0.18, Math.PI, 0, false); g.lineTo(w * 0.68, h * 0.3) }
                g.stroke(); break
            case "rip": g.beginPath(); g.moveTo(w * 0.5, h * 0.1); g.lineTo(w * 0.5, h * 0.62); g.stroke()
                g.beginPath(); g.moveTo(w * 0.26, h * 0.42); g.lineTo(w * 0.5, h * 0.66); g.lineTo(w * 0.74, h * 0.42); g.stroke()
                g.fillRect(w * 0.14, h * 0.8, w * 0.72, h * 0.12); break
            case "close": g.beginPath(); g.moveTo(w * 0.28, h * 0.28); g.lineTo(w * 0.72, h * 0.72)
                g.moveTo(w * 0.72, h * 0.28); g.lineTo(w * 0.28, h * 0.72); g.stroke(); break
            case "minimize": g.beginPath(); g.moveTo(w * 0.26, h * 0.62); g.lineTo(w * 0.74, h * 0.62); g.stroke(); break
            case "help": g.font = "bold " + Math.round(h * 0.72) + "px sans-serif"; g.textAlign = "center"
                g.textBaseline = "middle"; g.fillText("?", w * 0.5, h * 0.54); break
            case "gear": g.beginPath(); g.arc(w * 0.5, h * 0.5, w * 0.22, 0, Math.PI * 2, false); g.stroke()
                for (let i = 0; i < 8; ++i) { const a = i * Math.PI / 4
                    g.beginPath(); g.moveTo(w * 0.5 + Math.cos(a) * w * 0.3, h * 0.5 + Math.sin(a) * h * 0.3)
                    g.lineTo(w * 0.5 + Math.cos(a) * w * 0.42, h * 0.5 + Math.sin(a) * h * 0.42); g.stroke() }
                break
            case "hide": g.beginPath(); g.moveTo(w * 0.22, h * 0.38); g.lineTo(w * 0.5, h * 0.64)
                g.lineTo(w * 0.78, h * 0.38); g.stroke(); break
            case "grip": for (let r = 0; r < 3; ++r) for (let c = 0; c < 2; ++c) {
                    g.beginPath(); g.arc(w * (0.36 + c * 0.28), h * (0.22 + r * 0.28), w * 0.07, 0, Math.PI * 2, false); g.fill() }
                break
            }
        }
    }

    // A rounded button with hover and press feedback; raises `command` when enabled.
    component SkinButton: Rectangle {
        id: button
        property string command: ""
        property string icon: ""
        property string label: ""
        property bool accented: false
        property bool active: false
        property bool enabledState: true
        property int iconSize: 18
        readonly property bool hovered: area.containsMouse && enabledState
        radius: height / 2
        width: 44; height: 44
        opacity: enabledState ? 1.0 : 0.35
        scale: area.pressed && enabledState ? 0.92 : (hovered ? 1.04 : 1.0)
        border.width: 1
        border.color: active ? face.accent : (hovered ? "#3a4560" : face.line)
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: button.accented ? (button.hovered ? "#5ef0d8" : face.accent)
                                       : (button.hovered ? "#2a3347" : (button.active ? "#223043" : face.cardHi))
                Behavior on color { ColorAnimation { duration: 160 } }
            }
            GradientStop {
                position: 1.0
                color: button.accented ? (button.hovered ? "#8f82ff" : face.accent2)
                                       : (button.hovered ? "#1d2433" : face.card)
                Behavior on color { ColorAnimation { duration: 160 } }
            }
        }
        Behavior on scale { NumberAnimation { duration: 110; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 220 } }

        Row {
            anchors.centerIn: parent
            spacing: 7
            Glyph {
                visible: button.icon !== ""
                kind: button.icon
                width: button.iconSize; height: button.iconSize
                anchors.verticalCenter: parent.verticalCenter
                tint: button.accented ? "#0b0e14" : (button.active ? face.accent : face.ink)
            }
            Text {
                visible: button.label !== ""
                text: button.label
                color: button.accented ? "#0b0e14" : (button.active ? face.accent : face.ink)
                font.pixelSize: 13
                font.bold: button.accented || button.active
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: button.enabledState ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                if (!button.enabledState || button.command === "") return
                face.transportPressed(button.command)
                face.send(button.command)
            }
        }
    }

    // A tab of the navigation column: a label with a bar that lights when its panel shows.
    component NavTab: Rectangle {
        id: tab
        property string command: ""
        property string key: ""
        property string label: ""
        property string hint: ""
        readonly property bool current: face.panel === key
        width: 152; height: 40
        radius: 10
        color: current ? "#1c2736" : (tabArea.containsMouse ? "#181f2b" : "transparent")
        border.width: 1
        border.color: current ? "#2c4a55" : (tabArea.containsMouse ? face.line : "transparent")
        Behavior on color { ColorAnimation { duration: 180 } }
        scale: tabArea.pressed ? 0.97 : 1.0
        Behavior on scale { NumberAnimation { duration: 100 } }
        Rectangle {
            width: 3; radius: 2
            height: tab.current ? 22 : 0
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
            color: face.accent
            Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
        }
        Column {
            anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
            spacing: 1
            Text { text: tab.label; color: tab.current ? face.ink : "#c3c9d6"; font.pixelSize: 14; font.bold: tab.current }
            Text { text: tab.hint; color: face.inkFaint; font.pixelSize: 10; visible: tab.hint !== "" }
        }
        MouseArea {
            id: tabArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                face.panel = tab.key
                face.send(tab.command)
            }
        }
    }

    // --- the screen: the panels' place, with the skin's own display behind them -------------------
    Rectangle {
        id: screenCard
        x: 6; y: 8; width: 520; height: 363
        radius: 12
        color: face.card
        border.width: 1
        border.color: face.panel === "" ? face.line : "#2c4a55"
        Behavior on border.color { ColorAnimation { duration: 250 } }
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            opacity: 0.9
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#18202f" }
                GradientStop { position: 1.0; color: "#10141c" }
            }
        }

        // A slowly turning disc.
        Item {
            id: disc
            width: 190; height: 190
            x: 42; y: 70
            RotationAnimation on rotation {
                from: 0; to: 360; duration: face.transport === "playing" ? 2600 : 24000
                loops: Animation.Infinite; running: face.transport !== "paused"
            }
            Rectangle {
                anchors.fill: parent; radius: width / 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#3b4660" }
                    GradientStop { position: 0.45; color: "#1c2230" }
                    GradientStop { position: 0.55; color: "#26304a" }
                    GradientStop { position: 1.0; color: "#141925" }
                }
                border.width: 1; border.color: "#4a5878"
            }
            Repeater {
                model: 5
                Rectangle {
                    anchors.centerIn: parent
                    width: 170 - index * 22; height: width; radius: width / 2
                    color: "transparent"; border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.05 + index * 0.01)
                }
            }
            // The label and its sheen, turning with the disc.
            Rectangle {
                anchors.centerIn: parent
                width: 70; height: 70; radius: 35
                gradient: Gradient {
                    GradientStop { position: 0.0; color: face.accent }
                    GradientStop { position: 1.0; color: face.accent2 }
                }
            }
            Rectangle {
                width: 80; height: 4; radius: 2
                x: 100; y: 93
                color: Qt.rgba(1, 1, 1, 0.18)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 16; height: 16; radius: 8
                color: "#0d1016"; border.width: 1; border.color: "#3a4560"
            }
        }

        Column {
            x: 262; y: 78
            width: 236
            spacing: 8
            Text { text: "QUILLMERE"; color: face.ink; font.pixelSize: 26; font.bold: true; font.letterSpacing: 4 }
            Text { text: "Audio CD player & ripper"; color: face.inkDim; font.pixelSize: 13 }
            Item { width: 1; height: 10 }
            Row {
                spacing: 8
                Rectangle {
                    width: 10; height: 10; radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: face.playEnabled ? face.accent : "#e0a13e"
                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 900; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 1.0; duration: 900; easing.type: Easing.InOutSine }
                    }
                }
                Text {
                    text: !face.playEnabled ? "No audio tracks"
                        : face.transport === "playing" ? "Playing" : face.transport === "paused" ? "Paused" : "Disc ready"
                    color: face.ink; font.pixelSize: 15; font.bold: true
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                color: face.inkDim; font.pixelSize: 12; lineHeight: 1.2
                text: face.playEnabled
                      ? "Open Tracks to tick the tracks to rip, or press play."
                      : "Insert an audio CD, or choose another drive under CD Drive."
            }
            // A small level meter that moves while the transport plays.
            Row {
                spacing: 4
                height: 34
                Repeater {
                    model: 14
                    Rectangle {
                        id: bar
                        width: 8; radius: 2
                        anchors.bottom: parent.bottom
                        property real level: 0.15
                        height: 4 + level * 30
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: face.accent }
                            GradientStop { position: 1.0; color: face.accent2 }
                        }
                        opacity: face.transport === "playing" ? 0.95 : 0.3
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        SequentialAnimation on level {
                            running: face.transport === "playing"
                            loops: Animation.Infinite
                            NumberAnimation { to: 0.35 + ((index * 37) % 11) / 16; duration: 260 + (index * 53) % 240; easing.type: Easing.OutQuad }
                            NumberAnimation { to: 0.1 + ((index * 17) % 7) / 20; duration: 300 + (index * 71) % 260; easing.type: Easing.InQuad }
                        }
                    }
                }
            }
        }

        Text {
            anchors { left: parent.left; bottom: parent.bottom; leftMargin: 18; bottomMargin: 14 }
            text: "Tracks · CD Drive · Format · Folder: the panels open here"
            color: face.inkFaint; font.pixelSize: 11
        }
    }

    // --- the navigation column ----------------------------------------------------------------
    Item {
        id: column
        x: 536; y: 10; width: 156; height: 360

        Row {
            id: titleRow
            spacing: 4
            // The grip: press and drag to move the window.
            Rectangle {
                width: 22; height: 28; radius: 6
                color: gripArea.containsMouse ? "#1e2533" : "transparent"
                Glyph { anchors.centerIn: parent; kind: "grip"; width: 14; height: 14; tint: face.inkDim }
                MouseArea {
                    id: gripArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.SizeAllCursor
                    onPressed: face.send("IDC_FS_Drag")
                }
            }
            SkinButton { width: 28; height: 28; iconSize: 14; icon: "help"; command: "IDC_FS_Help" }
            SkinButton { width: 28; height: 28; iconSize: 15; icon: "gear"; command: "IDC_FS_General" }
            SkinButton { width: 28; height: 28; iconSize: 14; icon: "minimize"; command: "IDC_FS_Minimize" }
            SkinButton {
                id: closeButton
                width: 28; height: 28; iconSize: 14; icon: "close"; command: "IDC_FS_Close"
                border.color: hovered ? "#ff6b7a" : face.line
            }
        }

        Column {
            y: 40
            spacing: 2
            Text { text: "Quillmere"; color: face.ink; font.pixelSize: 17; font.bold: true }
            Text {
                objectName: "versionText"
                text: _root.VersionNo === "" ? "" : "Version " + _root.VersionNo
                color: face.inkFaint; font.pixelSize: 10
            }
        }

        Column {
            y: 84
            spacing: 4
            NavTab { key: "tracks"; label: "Tracks"; hint: "Disc, playback, ticks"; command: "IDC_FS_ShowExtract" }
            NavTab { key: "drive"; label: "CD Drive"; hint: "Drive and its abilities"; command: "IDC_FS_CD Drive" }
            NavTab { key: "format"; label: "Format"; hint: "WAV, WMA, MP3, OGG"; command: "IDC_FS_output format" }
            NavTab { key: "folder"; label: "Folder"; hint: "Where rips are saved"; command: "IDC_FS_ShowSettings" }
            NavTab { key: ""; label: "Now Playing"; hint: "Hide the panels"; command: "IDC_FS_Hide" }
        }

        Row {
            y: 318
            spacing: 8
            SkinButton { width: 74; height: 34; label: "Save"; command: "IDC_FS_Apply"; accented: true }
            SkinButton { width: 74; height: 34; label: "Revert"; command: "IDC_FS_Settings" }
        }
    }

    // --- the deck: transport, door, lock and rip -------------------------------------------------
    Rectangle {
        id: deck
        x: 6; y: 382; width: 688; height: 213
        radius: 14
        color: face.card
        border.width: 1
        border.color: face.line
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#171c28" }
            GradientStop { position: 1.0; color: "#11151e" }
        }

        Row {
            id: transportRow
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 22 }
            spacing: 14
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "begin"; command: "IDC_FS_Begin"; enabledState: face.beginEnabled }
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "previous"; command: "IDC_FS_Previous"; enabledState: face.previousEnabled }
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "stop"; command: "IDC_FS_Stop"; enabledState: face.stopEnabled }
            Item {
                width: 76; height: 76
                anchors.verticalCenter: parent.verticalCenter
                // The play button's halo breathes while the transport plays.
                Rectangle {
                    anchors.centerIn: parent
                    width: 76; height: 76; radius: 38
                    color: "transparent"
                    border.width: 2; border.color: face.accent
                    opacity: face.transport === "playing" ? 0.6 : 0.0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                    SequentialAnimation on scale {
                        loops: Animation.Infinite
                        running: face.transport === "playing"
                        NumberAnimation { from: 0.88; to: 1.05; duration: 1100; easing.type: Easing.OutSine }
                        NumberAnimation { to: 0.88; duration: 1100; easing.type: Easing.InSine }
                    }
                }
                SkinButton {
                    objectName: "playButton"
                    anchors.centerIn: parent
                    width: 62; height: 62; iconSize: 26
                    icon: "play"; command: "IDC_FS_Play"; accented: true; enabledState: face.playEnabled
                }
            }
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "pause"; command: "IDC_FS_Pause"; enabledState: face.pauseEnabled; active: face.transport === "paused" }
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "next"; command: "IDC_FS_Next"; enabledState: face.nextEnabled }
            SkinButton { anchors.verticalCenter: parent.verticalCenter; icon: "end"; command: "IDC_FS_End"; enabledState: face.endEnabled }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: transportRow.bottom; topMargin: 20; leftMargin: 22; rightMargin: 22 }
            height: 1
            color: face.line
        }

        Row {
            anchors { left: parent.left; leftMargin: 22; bottom: parent.bottom; bottomMargin: 22 }
            spacing: 10
            SkinButton { width: 100; height: 38; icon: "eject"; iconSize: 15; label: "Eject"; command: "IDC_FS_OpenFiles" }
            SkinButton {
                objectName: "lockButton"
                width: 108; height: 38; iconSize: 15
                icon: face.locked ? "lock" : "unlock"
                label: face.locked ? "Unlock" : "Lock"
                active: face.locked
                command: face.locked ? "IDC_FS_Unlock" : "IDC_FS_lock"
            }
            SkinButton { width: 118; height: 38; icon: "hide"; iconSize: 15; label: "Hide panel"; command: "IDC_FS_Extract" }
        }

        // The door's lock state; pressing the badge unlocks the door.
        Rectangle {
            id: lockBadge
            anchors { right: ripButton.left; rightMargin: 14; verticalCenter: ripButton.verticalCenter }
            width: 118; height: 30; radius: 15
            color: face.locked ? "#2b2233" : "transparent"
            border.width: 1
            border.color: face.locked ? "#a36cff" : face.line
            Behavior on color { ColorAnimation { duration: 200 } }
            Row {
                anchors.centerIn: parent
                spacing: 6
                Glyph { kind: face.locked ? "lock" : "unlock"; width: 13; height: 13; tint: face.locked ? "#c9a8ff" : face.inkFaint; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "lockText"
                    text: face.locked ? "Door locked" : "Door unlocked"
                    color: face.locked ? "#c9a8ff" : face.inkFaint; font.pixelSize: 11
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

        SkinButton {
            id: ripButton
            anchors { right: parent.right; rightMargin: 22; bottom: parent.bottom; bottomMargin: 22 }
            width: 128; height: 38; icon: "rip"; iconSize: 15; label: "Rip tracks"
            command: "IDC_FS_ExtractBtn"; accented: true
        }
    }
}

// A vector icon, drawn once and again only when its kind or tint changes.
import QtQuick

Canvas {
    id: glyph
    property string kind: "play"
    property color tint: "#e8ecf4"
    width: 18
    height: 18
    // Drawn in software into an image: no GPU needed, and nothing redraws while it stays as it is.
    renderStrategy: Canvas.Immediate
    onTintChanged: requestPaint()
    onKindChanged: requestPaint()
    Accessible.ignored: true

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
        case "play":
            g.beginPath(); g.moveTo(w * 0.28, h * 0.14); g.lineTo(w * 0.86, h * 0.5)
            g.lineTo(w * 0.28, h * 0.86); g.closePath(); g.fill(); break
        case "pause":
            g.fillRect(w * 0.22, h * 0.16, w * 0.2, h * 0.68)
            g.fillRect(w * 0.58, h * 0.16, w * 0.2, h * 0.68); break
        case "stop": g.fillRect(w * 0.2, h * 0.2, w * 0.6, h * 0.6); break
        case "next": tri(w * 0.1, 1); tri(w * 0.48, 1); break
        case "previous": tri(w * 0.1, -1); tri(w * 0.48, -1); break
        case "begin":
            g.fillRect(w * 0.12, h * 0.18, w * 0.12, h * 0.64); tri(w * 0.3, -1); tri(w * 0.56, -1); break
        case "end":
            tri(w * 0.02, 1); tri(w * 0.28, 1); g.fillRect(w * 0.76, h * 0.18, w * 0.12, h * 0.64); break
        case "eject":
            g.beginPath(); g.moveTo(w * 0.5, h * 0.12); g.lineTo(w * 0.88, h * 0.58)
            g.lineTo(w * 0.12, h * 0.58); g.closePath(); g.fill()
            g.fillRect(w * 0.12, h * 0.7, w * 0.76, h * 0.14); break
        case "lock": case "unlock":
            g.fillRect(w * 0.18, h * 0.46, w * 0.64, h * 0.44)
            g.beginPath()
            if (kind === "lock") {
                g.moveTo(w * 0.32, h * 0.46); g.lineTo(w * 0.32, h * 0.32)
                g.arc(w * 0.5, h * 0.32, w * 0.18, Math.PI, 0, false); g.lineTo(w * 0.68, h * 0.46)
            } else {
                g.moveTo(w * 0.32, h * 0.46); g.lineTo(w * 0.32, h * 0.26)
                g.arc(w * 0.5, h * 0.26, w * 0.18, Math.PI, 0, false); g.lineTo(w * 0.68, h * 0.3)
            }
            g.stroke(); break
        case "rip":
            g.beginPath(); g.moveTo(w * 0.5, h * 0.1); g.lineTo(w * 0.5, h * 0.62); g.stroke()
            g.beginPath(); g.moveTo(w * 0.26, h * 0.42); g.lineTo(w * 0.5, h * 0.66); g.lineTo(w * 0.74, h * 0.42); g.stroke()
            g.fillRect(w * 0.14, h * 0.8, w * 0.72, h * 0.12); break
        case "close":
            g.beginPath(); g.moveTo(w * 0.28, h * 0.28); g.lineTo(w * 0.72, h * 0.72)
            g.moveTo(w * 0.72, h * 0.28); g.lineTo(w * 0.28, h * 0.72); g.stroke(); break
        case "minimize":
            g.beginPath(); g.moveTo(w * 0.26, h * 0.62); g.lineTo(w * 0.74, h * 0.62); g.stroke(); break
        case "help":
            g.font = "bold " + Math.round(h * 0.72) + "px sans-serif"; g.textAlign = "center"
            g.textBaseline = "middle"; g.fillText("?", w * 0.5, h * 0.54); break
        case "gear": {
            // A cog: eight square teeth round a ring, with a hole in the middle.
            const cx = w * 0.5, cy = h * 0.5, outer = w * 0.47, body = w * 0.34, hole = w * 0.13
            const teeth = 8, half = Math.PI / teeth * 0.45
            g.beginPath()
            for (let i = 0; i < teeth; ++i) {
                const a = i * 2 * Math.PI / teeth
                g.lineTo(cx + Math.cos(a - half * 1.6) * body, cy + Math.sin(a - half * 1.6) * body)
                g.lineTo(cx + Math.cos(a - half) * outer, cy + Math.sin(a - half) * outer)
                g.lineTo(cx + Math.cos(a + half) * outer, cy + Math.sin(a + half) * outer)
                g.lineTo(cx + Math.cos(a + half * 1.6) * body, cy + Math.sin(a + half * 1.6) * body)
            }
            g.closePath()
            g.moveTo(cx + hole, cy)
            g.arc(cx, cy, hole, 0, Math.PI * 2, true)
            g.fillRule = Qt.OddEvenFill
            g.fill()
            break
        }
        case "hide":
            g.beginPath(); g.moveTo(w * 0.22, h * 0.38); g.lineTo(w * 0.5, h * 0.64)
            g.lineTo(w * 0.78, h * 0.38); g.stroke(); break
        case "grip":
            for (let r = 0; r < 3; ++r) for (let c = 0; c < 2; ++c) {
                g.beginPath(); g.arc(w * (0.36 + c * 0.28), h * (0.22 + r * 0.28), w * 0.07, 0, Math.PI * 2, false); g.fill()
            }
            break
        case "disc":
            g.beginPath(); g.arc(w * 0.5, h * 0.5, w * 0.42, 0, Math.PI * 2, false); g.stroke()
            g.beginPath(); g.arc(w * 0.5, h * 0.5, w * 0.12, 0, Math.PI * 2, false); g.fill(); break
        case "tracks":
            for (let r = 0; r < 3; ++r) g.fillRect(w * 0.14, h * (0.22 + r * 0.26), w * 0.72, h * 0.1)
            break
        case "format":
            g.beginPath(); g.moveTo(w * 0.3, h * 0.12); g.lineTo(w * 0.62, h * 0.12); g.lineTo(w * 0.8, h * 0.3)
            g.lineTo(w * 0.8, h * 0.88); g.lineTo(w * 0.3, h * 0.88); g.closePath(); g.stroke(); break
        case "folder":
            g.beginPath(); g.moveTo(w * 0.1, h * 0.24); g.lineTo(w * 0.4, h * 0.24); g.lineTo(w * 0.5, h * 0.36)
            g.lineTo(w * 0.9, h * 0.36); g.lineTo(w * 0.9, h * 0.82); g.lineTo(w * 0.1, h * 0.82); g.closePath(); g.stroke(); break
        }
    }
}

import QtQuick
import Motorina.Style

// The check mark of a chosen row, drawn in the bar colour.
Canvas {
    id: mark

    property color color: SharedGuiStyle.navigationBarColor

    implicitWidth: 18
    implicitHeight: 18
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = mark.color
        ctx.lineWidth = Math.max(2, width / 7)
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        ctx.moveTo(width * 0.12, height * 0.55)
        ctx.lineTo(width * 0.4, height * 0.82)
        ctx.lineTo(width * 0.88, height * 0.18)
        ctx.stroke()
    }
}

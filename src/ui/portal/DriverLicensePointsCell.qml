import QtQuick
import QtQuick.Controls
import Motorina.Style

// The points balance of the overview: licence picture, caption and the balance in large type.
Rectangle {
    id: cell
    property string caption: "Punti Attuali"
    property string points: "ND"
    property int rowIndex: 0

    height: 80
    color: SharedGuiStyle.rowColor(cell.rowIndex)

    Image {
        id: licence
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: 90
        height: 64
        source: SharedGuiStyle.imageUrl("license_big.png")
        fillMode: Image.PreserveAspectFit
    }
    Label {
        anchors { left: licence.right; leftMargin: 12; right: pointsLabel.left; verticalCenter: parent.verticalCenter }
        text: cell.caption
        font.bold: true
        font.pixelSize: 18
        elide: Text.ElideRight
    }
    Label {
        id: pointsLabel
        objectName: "pointsLabel"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        text: cell.points
        font.bold: true
        font.pixelSize: 50
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
        height: 1
        color: "#e0e0e0"
    }
}

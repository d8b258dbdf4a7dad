import QtQuick
import QtQuick.Controls
import Motorina.Style

// One event of the points history: description, cause, date and the points delta in large
// coloured type.
Rectangle {
    id: cell
    property int rowIndex: 0
    property string description: ""
    property string cause: ""
    property string date: ""
    property string points: ""
    property color pointsColour: "black"

    height: 70
    color: SharedGuiStyle.rowColor(cell.rowIndex)

    Column {
        anchors { left: parent.left; leftMargin: 20; right: pointsLabel.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 1
        Label {
            objectName: "descriptionLabel"
            width: parent.width
            text: cell.description
            font.bold: true
            font.pixelSize: 16
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            elide: Text.ElideRight
        }
        Label {
            objectName: "causeLabel"
            width: parent.width
            visible: text !== ""
            text: cell.cause
            font.pixelSize: 12
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideRight
        }
        Label {
            objectName: "dateLabel"
            width: parent.width
            text: cell.date
            font.pixelSize: 12
            color: "#4c4c4c"
        }
    }
    Label {
        id: pointsLabel
        objectName: "pointsDeltaLabel"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: 70
        horizontalAlignment: Text.AlignHCenter
        text: cell.points
        color: cell.pointsColour
        font.bold: true
        font.pixelSize: 32
        style: Text.Raised
        styleColor: "black"
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
        height: 1
        color: "#e0e0e0"
    }
}

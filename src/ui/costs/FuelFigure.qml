import QtQuick
import QtQuick.Controls

// One figure of the fuel screen in its box.
Rectangle {
    id: box
    property string text: ""
    property alias labelObjectName: label.objectName
    height: 44
    radius: 6
    color: "#f4f4f8"
    border.color: "#d0d0d8"
    Label {
        id: label
        anchors.centerIn: parent
        width: parent.width - 6
        text: box.text
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 16
        font.bold: true
        minimumPixelSize: 10
        fontSizeMode: Text.HorizontalFit
        color: "#324f85"
    }
}

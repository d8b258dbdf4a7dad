import QtQuick
import QtQuick.Controls
import Motorina.Scanner

// What both plate layouts share: the message on top, then the plate picture, then the plate
// itself (the layout's character buttons go into `plate`).
Column {
    id: frame
    property ModifyTargaLayout editor: null
    default property alias plate: plateBox.data
    property real plateHeight: 70
    spacing: 8

    Label {
        objectName: "plateMessage"
        width: frame.width
        leftPadding: 12
        rightPadding: 12
        text: frame.editor ? frame.editor.message : ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 15
        color: "#333333"
    }
    // The plate picture, as wide as its aspect allows within 90 points of height.
    Rectangle {
        readonly property real aspect: plateImage.sourceSize.width / Math.max(1, plateImage.sourceSize.height)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(frame.width, height * aspect)
        height: plateImage.hasImage ? Math.min(90, frame.width / Math.max(0.01, aspect)) : 0
        visible: plateImage.hasImage
        color: "black"
        ScannerImage {
            id: plateImage
            objectName: "plateImage"
            anchors.fill: parent
            image: frame.editor ? frame.editor.plateImage : null
            fillMode: ScannerImage.PreserveAspectFit
        }
    }
    // The plate: white with the blue bands at the ends.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(frame.width - 16, 520)
        height: frame.plateHeight
        radius: 6
        color: "white"
        border.color: "#333333"
        border.width: 2
        Rectangle { x: 2; y: 2; width: 22; height: parent.height - 4; radius: 4; color: "#1e3ca0" }
        Rectangle { x: parent.width - 24; y: 2; width: 22; height: parent.height - 4; radius: 4; color: "#1e3ca0" }
        Item {
            id: plateBox
            anchors { fill: parent; leftMargin: 28; rightMargin: 28; topMargin: 6; bottomMargin: 6 }
        }
    }
}

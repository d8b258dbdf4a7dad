import QtQuick
import QtQuick.Controls

// The text above a section of a list. Grouped lists show it bold in slate blue over the grey
// background; plain lists as a grey band with white text. Long texts wrap; the header grows.
Item {
    id: header

    property string text: ""
    property bool plain: false
    property int minimumHeight: plain ? 24 : 40
    property int fontSize: plain ? 15 : 17

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, label.implicitHeight + (plain ? 4 : 14))

    Rectangle {
        anchors.fill: parent
        visible: header.plain
        color: "#a3acb6"
    }

    Label {
        id: label
        objectName: "sectionHeaderText"
        anchors {
            left: parent.left; right: parent.right; bottom: parent.bottom
            leftMargin: header.plain ? 12 : 20; rightMargin: header.plain ? 12 : 20
            bottomMargin: header.plain ? 2 : 6
        }
        text: header.text
        wrapMode: Text.Wrap
        font.bold: true
        font.pixelSize: header.fontSize
        color: header.plain ? "white" : Qt.rgba(0.265, 0.294, 0.367, 1)
        style: header.plain ? Text.Normal : Text.Raised
        styleColor: "white"
    }
}

import QtQuick
import QtQuick.Controls

// The gap above a section of a grouped list, with its title when it has one.
Rectangle {
    property string text: ""
    height: text !== "" ? 36 : 18
    color: "#efeff4"
    Label {
        anchors { left: parent.left; leftMargin: 15; bottom: parent.bottom; bottomMargin: 6 }
        text: parent.text
        color: "#6d6d72"
        font.pixelSize: 13
    }
}

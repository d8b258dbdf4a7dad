import QtQuick
import QtQuick.Controls

// The note under a section of a grouped list: small grey text, centred, wrapped.
Item {
    id: footer

    property string text: ""
    property int minimumHeight: 10

    implicitWidth: 320
    implicitHeight: label.text === "" ? minimumHeight : Math.max(minimumHeight, label.implicitHeight + 16)

    Label {
        id: label
        objectName: "sectionFooterText"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20; topMargin: 6 }
        visible: text !== ""
        text: footer.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
        color: "#4c566c"
    }
}

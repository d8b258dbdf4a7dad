import QtQuick
import QtQuick.Controls

// The text in the middle of a list that has no rows. Put it over the list (anchors.fill) and
// bind `shown` to the list being empty; it lets clicks through to what is under it.
Item {
    id: empty

    property string text: ""
    property string detail: ""
    property bool shown: true

    visible: shown && text !== ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        spacing: 8
        Label {
            objectName: "emptyStateText"
            width: parent.width
            text: empty.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20
            font.bold: true
            color: "#8e8e93"
        }
        Label {
            objectName: "emptyStateDetail"
            width: parent.width
            visible: text !== ""
            text: empty.detail
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            color: "#8e8e93"
        }
    }
}

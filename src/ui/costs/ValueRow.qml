import QtQuick
import QtQuick.Controls
import Motorina.Style

// A form row that opens a picker: caption on the left, the current value on the right before the
// disclosure mark. Enter activates it as a click does.
ItemDelegate {
    id: row

    property string caption: ""
    property string value: ""
    property int rowIndex: 0

    height: 42
    padding: 0
    hoverEnabled: false
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    background: Rectangle {
        color: row.pressed || row.visualFocus ? "#d9d9d9" : SharedGuiStyle.rowColor(row.rowIndex)
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
            height: 1
            color: "#e0e0e0"
        }
    }
    contentItem: Item {
        // No ids in here: the content item is built on demand, ids would force it at once.
        Label {
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            text: row.caption
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            anchors { left: parent.left; leftMargin: 120; right: parent.right; rightMargin: 38; verticalCenter: parent.verticalCenter }
            text: row.value
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            font.pixelSize: 16
            color: "#385487"
        }
        Image {
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            source: SharedGuiStyle.cellDisclosure
            fillMode: Image.PreserveAspectFit
        }
    }
}

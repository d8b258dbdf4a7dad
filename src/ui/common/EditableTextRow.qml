import QtQuick
import QtQuick.Controls
import Motorina.Style

// A list row with a title on the left and a text field filling the rest: the form cell of the
// editors. A click on the row puts the cursor in the field; Tab moves on to the next field.
// Return in the field emits accepted() and goes on to the page, whose default button it presses.
Control {
    id: row

    property int rowIndex: 0
    property string title: ""
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    property alias readOnly: field.readOnly
    property alias field: field
    // The part of the width the title takes (the field the rest).
    property real titleWidth: title === "" ? 0 : Math.min(Math.max(110, titleMetrics.advanceWidth + 4), width * 0.45)
    property int minimumHeight: 44
    signal edited(string text)
    signal accepted()

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, titleLabel.implicitHeight + 12)
    padding: 0
    TapHandler { onTapped: field.forceActiveFocus() }

    TextMetrics { id: titleMetrics; font: titleLabel.font; text: row.title }

    background: Rectangle {
        color: SharedGuiStyle.rowColor(row.rowIndex)
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
            height: 1
            color: field.activeFocus ? SharedGuiStyle.navigationBarColor : "#e0e0e0"
        }
    }

    // The parts are children of the row, not its content item: ids in a content item would
    // force it to be built at once.
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Label {
            id: titleLabel
            objectName: "editableRowTitle"
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            width: row.titleWidth
            visible: row.title !== ""
            text: row.title
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "editableRowField"
            anchors {
                left: parent.left; leftMargin: 15 + row.titleWidth + (row.title === "" ? 0 : 8)
                right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter
            }
            font.pixelSize: 16
            color: Qt.rgba(0.22, 0.33, 0.53, 1)
            activeFocusOnTab: true
            selectByMouse: true
            background: Item {}
            onTextEdited: row.edited(field.text)
            onAccepted: row.accepted()
        }
    }
}

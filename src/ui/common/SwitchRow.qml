import QtQuick
import QtQuick.Controls
import Motorina.Style

// A list row with a title and an on/off switch on the right. A click anywhere on the row, Space
// or Enter on the focused switch turn it over; switched(checked) tells the new state.
Control {
    id: row

    property int rowIndex: 0
    property string title: ""
    property alias checked: toggle.checked
    property int minimumHeight: 44
    signal switched(bool checked)

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, titleLabel.implicitHeight + 12)
    padding: 0

    function flip() {
        if (!row.enabled)
            return
        toggle.toggle()
        row.switched(toggle.checked)
    }
    TapHandler {
        id: tap
        onTapped: row.flip()
    }

    background: Rectangle {
        color: tap.pressed ? "#d9d9d9" : SharedGuiStyle.rowColor(row.rowIndex)
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
            height: 1
            color: "#e0e0e0"
        }
    }

    // The parts are children of the row, not its content item: ids in a content item would
    // force it to be built at once.
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Label {
            id: titleLabel
            objectName: "switchRowTitle"
            anchors { left: parent.left; leftMargin: 15; right: toggle.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.title
            font.pixelSize: 16
            wrapMode: Text.Wrap
            color: row.enabled ? "black" : "#8e8e93"
        }
        Switch {
            id: toggle
            objectName: "switchRowSwitch"
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            focusPolicy: Qt.StrongFocus
            enabled: row.enabled
            onToggled: row.switched(toggle.checked)
            Keys.onReturnPressed: row.flip()
            Keys.onEnterPressed: row.flip()
        }
    }
}

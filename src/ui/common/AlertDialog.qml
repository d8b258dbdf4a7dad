import QtQuick
import QtQuick.Controls

// An alert with a title, a message and one button ("OK" unless given), centred over the window.
// show(title, message) opens it; Enter (its button) or Escape close it.
Dialog {
    id: alert

    property string message: ""
    property string buttonText: "OK"

    objectName: "alertDialog"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - 40, 420) : 300
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    function show(title, text) {
        alert.title = title
        alert.message = text
        alert.open()
    }

    contentItem: Label {
        objectName: "alertMessage"
        text: alert.message
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: okButton.implicitHeight + 16
        Button {
            id: okButton
            objectName: "alertButton"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: alert.buttonText
            onClicked: alert.accept()
            // The default button: Enter activates it.
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
        }
    }

    onOpened: okButton.forceActiveFocus()
}

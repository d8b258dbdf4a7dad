import QtQuick
import QtQuick.Controls

// An alert with a title, a message and one button ("OK" unless given), or two when cancelText is
// set (a question: the cancel button on the left, the default one on the right), centred over
// the window. show(title, message) opens it; Enter presses the default button (accepted()),
// Escape or the cancel button close it (rejected()).
Dialog {
    id: alert

    property string message: ""
    property string buttonText: "OK"
    property string cancelText: ""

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
            id: cancelButton
            objectName: "alertCancelButton"
            visible: alert.cancelText !== ""
            anchors { right: okButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: alert.cancelText
            onClicked: alert.reject()
            Keys.onReturnPressed: alert.reject()
            Keys.onEnterPressed: alert.reject()
        }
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

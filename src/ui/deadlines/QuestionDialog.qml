import QtQuick
import QtQuick.Controls

// An alert with one or more buttons (left to right), centred over the window. show(title,
// message, buttons) opens it; answered(index) tells which button closed it. Enter activates the
// last button, Escape the first.
Dialog {
    id: question

    property string message: ""
    property var buttons: ["OK"]
    signal answered(int index)

    objectName: "questionDialog"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - 40, 420) : 300
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    function show(title, text, labels) {
        question.title = title
        question.message = text
        question.buttons = labels
        question.open()
    }
    function choose(index) {
        question.close()
        question.answered(index)
    }

    contentItem: Label {
        objectName: "questionMessage"
        text: question.message
        wrapMode: Text.Wrap
        Keys.onReturnPressed: question.choose(question.buttons.length - 1)
        Keys.onEnterPressed: question.choose(question.buttons.length - 1)
        Keys.onEscapePressed: question.choose(0)
    }

    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 16
        Row {
            id: buttonRow
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 8
            // Up to three buttons, made once: the labels change with each question.
            // qmllint disable unqualified
            Repeater {
                model: 3
                delegate: Button {
                    required property int index
                    objectName: "dialogButton" + index
                    visible: index < question.buttons.length
                    text: question.buttons[index] || ""
                    highlighted: index === question.buttons.length - 1
                    onClicked: question.choose(index)
                }
            }
            // qmllint enable unqualified
        }
    }

    onOpened: question.contentItem.forceActiveFocus()
}

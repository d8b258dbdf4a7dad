import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Deadlines

// A deadline of the user's own: description and day, "Salva". An automatic deadline is shown
// without anything to change.
NavigationPage {
    id: page
    property alias expirationId: controller.expirationId
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    NewExpirationViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
        onExpirationChanged: {
            descriptionField.text = controller.description
            dateField.text = controller.dateText
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        if (controller.editable)
            descriptionField.forceActiveFocus()
    }

    AlertDialog { id: alert }

    Rectangle {
        anchors.fill: parent
        color: "#dcdce0"
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.height + 40
        clip: true
        Column {
            id: form
            x: 16
            y: 16
            width: Math.min(page.width - 32, 560)
            spacing: 12

            Label { text: "Descrizione"; font.bold: true; color: "#333333" }
            TextArea {
                id: descriptionField
                objectName: "descriptionField"
                width: parent.width
                height: 90
                placeholderText: controller.placeholder
                text: controller.description
                readOnly: !controller.editable
                wrapMode: TextEdit.Wrap
                font.pixelSize: 16
                background: Rectangle { color: "white"; radius: 6; border.color: "#b0b0b0" }
                // Return ends typing (it is never part of the text): on to the date.
                Keys.onReturnPressed: dateField.forceActiveFocus()
                Keys.onEnterPressed: dateField.forceActiveFocus()
                KeyNavigation.tab: dateField
            }

            Label { text: "Data (gg/mm/aaaa)"; font.bold: true; color: "#333333" }
            Row {
                spacing: 8
                width: parent.width
                Button {
                    objectName: "previousDayButton"
                    text: "‹"
                    width: 44
                    enabled: controller.editable
                    onClicked: dateField.text = controller.shiftedDateText(dateField.text, -1)
                }
                TextField {
                    id: dateField
                    objectName: "dateField"
                    width: parent.width - 2 * 44 - 2 * 8
                    text: controller.dateText
                    enabled: controller.editable
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 16
                    inputMethodHints: Qt.ImhDate
                    // Up and Down move the day.
                    Keys.onUpPressed: dateField.text = controller.shiftedDateText(dateField.text, 1)
                    Keys.onDownPressed: dateField.text = controller.shiftedDateText(dateField.text, -1)
                    Keys.onReturnPressed: saveButton.clicked()
                    Keys.onEnterPressed: saveButton.clicked()
                    KeyNavigation.tab: saveButton
                }
                Button {
                    objectName: "nextDayButton"
                    text: "›"
                    width: 44
                    enabled: controller.editable
                    onClicked: dateField.text = controller.shiftedDateText(dateField.text, 1)
                }
            }
            Label {
                objectName: "fullDateLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: controller.fullDateText(dateField.text) || "Data non valida"
                color: "#333333"
            }

            Button {
                id: saveButton
                objectName: "saveButton"
                width: parent.width
                height: 46
                text: controller.buttonText
                enabled: controller.editable
                background: Rectangle {
                    radius: 8
                    color: saveButton.enabled ? (saveButton.pressed ? "#8c0000" : "#c0201c") : "#b9a0a0"
                    border.color: saveButton.activeFocus ? "black" : "transparent"
                }
                contentItem: Label {
                    text: saveButton.text
                    color: "white"
                    font.bold: true
                    font.pixelSize: 17
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Keys.onReturnPressed: saveButton.clicked()
                Keys.onEnterPressed: saveButton.clicked()
                onClicked: controller.save(descriptionField.text, dateField.text)
            }
        }
    }
}

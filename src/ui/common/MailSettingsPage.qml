import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Style

// The mail account: outgoing server, port, security, sender, user and password. "Salva" in the
// bar keeps it (the password in the system keyring); Escape goes back without saving.
NavigationPage {
    id: page

    navigationTitle: controller.title
    rightButtonText: "Salva"
    background: Rectangle { color: "#efeff4" }
    onRightButtonClicked: controller.save()

    MailSettingsViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onSaved: alert.show("Account salvato", "Le impostazioni della posta sono state salvate.")
    }
    Component.onCompleted: controller.load()
    onAppeared: hostRow.field.forceActiveFocus()

    AlertDialog { id: alert }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            y: 0
            x: Math.round((flick.width - width) / 2)
            width: Math.min(flick.width, 640)

            SectionHeader { width: parent.width; text: "Server in uscita (SMTP)" }
            EditableTextRow {
                id: hostRow
                objectName: "mailHostRow"
                width: parent.width
                rowIndex: 0
                title: "Server"
                placeholderText: "smtp.esempio.it"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                text: controller.host
                onEdited: (text) => controller.host = text
                onAccepted: controller.save()
            }
            EditableTextRow {
                objectName: "mailPortRow"
                width: parent.width
                rowIndex: 1
                title: "Porta"
                inputMethodHints: Qt.ImhDigitsOnly
                validator: IntValidator { bottom: 1; top: 65535 }
                text: controller.port
                onEdited: (text) => controller.port = text
                onAccepted: controller.save()
            }
            Rectangle {
                width: parent.width
                height: 50
                color: SharedGuiStyle.rowColor(2)
                Label {
                    id: securityLabel
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    text: "Sicurezza"
                    font.pixelSize: 16
                    font.bold: true
                }
                SegmentedControl {
                    objectName: "mailSecurity"
                    anchors { left: securityLabel.right; leftMargin: 12; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    segments: ["STARTTLS", "SMTPS"]
                    currentIndex: controller.security
                    onActivated: (index) => controller.security = index
                }
            }
            EditableTextRow {
                objectName: "mailSenderRow"
                width: parent.width
                rowIndex: 3
                title: "Mittente"
                placeholderText: "nome@esempio.it"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: controller.sender
                onEdited: (text) => controller.sender = text
                onAccepted: controller.save()
            }

            SectionHeader { width: parent.width; text: "Accesso" }
            EditableTextRow {
                objectName: "mailUserRow"
                width: parent.width
                rowIndex: 0
                title: "Utente"
                placeholderText: "Nessuno (server senza accesso)"
                inputMethodHints: Qt.ImhNoAutoUppercase
                text: controller.userName
                onEdited: (text) => controller.userName = text
                onAccepted: controller.save()
            }
            EditableTextRow {
                objectName: "mailPasswordRow"
                width: parent.width
                rowIndex: 1
                title: "Password"
                echoMode: TextInput.Password
                placeholderText: controller.passwordPlaceholder
                text: controller.password
                onEdited: (text) => controller.password = text
                onAccepted: controller.save()
            }
            SectionFooter {
                objectName: "mailSettingsFooter"
                width: parent.width
                text: controller.footerText
            }
            Item { width: 1; height: 20 }
            Button {
                objectName: "removeMailAccountButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Elimina account"
                visible: controller.host !== "" || controller.passwordStored
                onClicked: controller.removeAccount()
            }
            Item { width: 1; height: 20 }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Motorina.Common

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
    onAppeared: hostField.forceActiveFocus()

    AlertDialog { id: alert }

    // One labelled field of the form.
    component FieldRow: Rectangle {
        property alias label: rowLabel.text
        default property alias field: slot.data
        width: parent ? parent.width : 0
        height: 44
        color: "white"
        Label {
            id: rowLabel
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            width: 100
            color: "#6d6d72"
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        Item {
            id: slot
            anchors { left: rowLabel.right; right: parent.right; rightMargin: 10; top: parent.top; bottom: parent.bottom }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            y: 20
            x: Math.round((flick.width - width) / 2)
            width: Math.min(flick.width, 640)
            spacing: 1

            Label {
                x: 15
                width: parent.width - 30
                bottomPadding: 6
                text: "SERVER IN USCITA (SMTP)"
                font.pixelSize: 13
                color: "#6d6d72"
            }
            FieldRow {
                label: "Server"
                TextField {
                    id: hostField
                    objectName: "mailHostField"
                    anchors.fill: parent
                    background: null
                    font.pixelSize: 15
                    placeholderText: "smtp.esempio.it"
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                    text: controller.host
                    onTextEdited: controller.host = text
                    KeyNavigation.tab: portField
                }
            }
            FieldRow {
                label: "Porta"
                TextField {
                    id: portField
                    objectName: "mailPortField"
                    anchors.fill: parent
                    background: null
                    font.pixelSize: 15
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: IntValidator { bottom: 1; top: 65535 }
                    text: controller.port
                    onTextEdited: controller.port = text
                    KeyNavigation.tab: startTlsButton
                }
            }
            FieldRow {
                label: "Sicurezza"
                Row {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    spacing: 0
                    ButtonGroup { id: securityGroup }
                    Button {
                        id: startTlsButton
                        objectName: "securityStartTls"
                        text: "STARTTLS"
                        checkable: true
                        checked: controller.security === 0
                        ButtonGroup.group: securityGroup
                        onClicked: controller.security = 0
                        KeyNavigation.tab: smtpsButton
                    }
                    Button {
                        id: smtpsButton
                        objectName: "securitySmtps"
                        text: "SMTPS"
                        checkable: true
                        checked: controller.security === 1
                        ButtonGroup.group: securityGroup
                        onClicked: controller.security = 1
                        KeyNavigation.tab: senderField
                    }
                }
            }
            FieldRow {
                label: "Mittente"
                TextField {
                    id: senderField
                    objectName: "mailSenderField"
                    anchors.fill: parent
                    background: null
                    font.pixelSize: 15
                    placeholderText: "nome@esempio.it"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: controller.sender
                    onTextEdited: controller.sender = text
                    KeyNavigation.tab: userField
                }
            }

            Label {
                x: 15
                width: parent.width - 30
                topPadding: 20
                bottomPadding: 6
                text: "ACCESSO"
                font.pixelSize: 13
                color: "#6d6d72"
            }
            FieldRow {
                label: "Utente"
                TextField {
                    id: userField
                    objectName: "mailUserField"
                    anchors.fill: parent
                    background: null
                    font.pixelSize: 15
                    placeholderText: "Nessuno (server senza accesso)"
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    text: controller.userName
                    onTextEdited: controller.userName = text
                    KeyNavigation.tab: passwordField
                }
            }
            FieldRow {
                label: "Password"
                TextField {
                    id: passwordField
                    objectName: "mailPasswordField"
                    anchors.fill: parent
                    background: null
                    font.pixelSize: 15
                    echoMode: TextInput.Password
                    placeholderText: controller.passwordPlaceholder
                    text: controller.password
                    onTextEdited: controller.password = text
                    onAccepted: controller.save()
                    KeyNavigation.tab: hostField
                }
            }
            Label {
                objectName: "mailSettingsFooter"
                x: 15
                width: parent.width - 30
                topPadding: 8
                text: controller.footerText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: "#6d6d72"
            }
            Item { width: 1; height: 20 }
            Button {
                objectName: "removeMailAccountButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Elimina account"
                visible: controller.host !== "" || controller.passwordStored
                onClicked: controller.removeAccount()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Portal

// New profile: log in to the motorist portal with user name and password.
NavigationPage {
    id: page
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    backButtonHidden: controller.loading
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    UserNewViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onGoBack: if (page.StackView.view) page.StackView.view.pop()
    }

    onAppeared: {
        controller.viewWillAppear()
        if (userField.text === "")
            userField.forceActiveFocus()
    }
    // Leaving the screen (back, Escape) cancels a running login.
    StackView.onRemoved: controller.viewWillDisappear()

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 40
        clip: true

        Column {
            id: form
            x: Math.round((parent.width - width) / 2)
            y: 20
            width: Math.min(parent.width - 40, 320)
            spacing: 8

            Label { text: "Nome Utente"; font.bold: true; font.pixelSize: 15; color: "#4c566c" }
            TextField {
                id: userField
                objectName: "userNameField"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                enabled: !controller.loading
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                KeyNavigation.tab: passwordField
                onAccepted: passwordField.forceActiveFocus()
            }
            Label { text: "Password"; font.bold: true; font.pixelSize: 15; color: "#4c566c" }
            TextField {
                id: passwordField
                objectName: "passwordField"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                enabled: !controller.loading
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                KeyNavigation.tab: loginButton
                onAccepted: controller.login(userField.text, passwordField.text)
            }
            Item { width: 1; height: 8 }
            Button {
                id: loginButton
                objectName: "loginButton"
                width: parent.width
                height: 44
                text: controller.loginButtonText
                font.pixelSize: 16
                font.bold: true
                KeyNavigation.tab: registerButton
                palette.buttonText: "white"
                background: Rectangle { radius: 6; color: loginButton.down ? "#5a0000" : SharedGuiStyle.navigationBarColor }
                onClicked: controller.login(userField.text, passwordField.text)
                Keys.onReturnPressed: controller.login(userField.text, passwordField.text)
                Keys.onEnterPressed: controller.login(userField.text, passwordField.text)
                BusyIndicator {
                    objectName: "loginIndicator"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 30
                    height: 30
                    running: controller.loading
                    visible: controller.loading
                    palette.dark: "white"
                }
            }
            Button {
                id: registerButton
                objectName: "registerButton"
                width: parent.width
                height: 44
                text: "Registrati sul Portale"
                font.pixelSize: 16
                font.bold: true
                enabled: !controller.loading
                KeyNavigation.tab: userField
                palette.buttonText: "white"
                background: Rectangle {
                    radius: 6
                    color: registerButton.down ? "#5a0000" : SharedGuiStyle.navigationBarColor
                    opacity: registerButton.enabled ? 1 : 0.5
                }
                onClicked: controller.openRegistration()
                Keys.onReturnPressed: controller.openRegistration()
                Keys.onEnterPressed: controller.openRegistration()
            }
            Item { width: 1; height: 12 }
            Label {
                objectName: "feedbackLabel"
                width: parent.width
                text: controller.feedbackText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: "#4c4c4c"
                opacity: controller.feedbackVisible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Motorina.Common
import QtQuick.Dialogs

// The mail composer: push it with {to, subject, htmlBody} (and failureTitle when the screen words
// its failure alert its own way). "Invia" sends through the mail account (or hands a draft to the
// mail program when none is set up), "Salva bozza…" writes the message into a folder the user
// picks and offers to open it, "Annulla" or Escape closes without sending.
NavigationPage {
    id: page

    property string to: ""
    property string subject: ""
    property string htmlBody: ""
    property string failureTitle: ""
    // Set when the outcome is final: the screen closes as soon as no alert is up.
    property bool closing: false

    navigationTitle: controller.title
    rightButtonText: controller.sendButtonText
    rightButtonEnabled: !controller.loading && !controller.finished
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }
    onRightButtonClicked: controller.send()

    MailComposerViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onDraftSaved: (path, message) => { page.closing = true; draftAlert.show("Bozza salvata", message) }
        onCloseRequested: page.closeWhenFree()
    }

    Component.onCompleted: {
        controller.to = page.to
        controller.subject = page.subject
        controller.htmlBody = page.htmlBody
        if (page.failureTitle !== "")
            controller.failureTitle = page.failureTitle
    }
    onAppeared: {
        controller.viewWillAppear()
        if (toField.text === "")
            toField.forceActiveFocus()
    }
    // Leaving by the back button or Escape: the mail is not sent.
    StackView.onRemoved: controller.screenClosed()

    function closeWhenFree() {
        page.closing = true
        if (alert.visible || draftAlert.visible)
            return
        if (page.StackView.view && page.StackView.status === StackView.Active)
            page.StackView.view.pop()
    }

    AlertDialog {
        id: alert
        onClosed: if (page.closing) page.closeWhenFree()
    }

    // After a draft was saved: open it in the mail program, or just close.
    AlertDialog {
        id: draftAlert
        objectName: "draftSavedDialog"
        buttonText: "Apri"
        cancelText: "Chiudi"
        onAccepted: controller.openDraft()
        onClosed: if (page.closing) page.closeWhenFree()
    }

    FolderDialog {
        id: folderDialog
        objectName: "draftFolderDialog"
        title: "Cartella della bozza"
        acceptLabel: "Salva qui"
        rejectLabel: "Annulla"
        onAccepted: controller.saveDraft(folderDialog.selectedFolder)
    }

    // The form in a readable column, centred on wide windows.
    Item {
        id: column
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width, 760)

        Column {
            id: fields
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 10 }
            spacing: 1

            Rectangle {
                width: parent.width
                height: 44
                color: "white"
                Label {
                    id: toLabel
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    width: 70
                    text: "A:"
                    color: "#6d6d72"
                    font.pixelSize: 15
                }
                TextField {
                    id: toField
                    objectName: "mailToField"
                    anchors { left: toLabel.right; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    text: controller.to
                    placeholderText: "indirizzo@esempio.it"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    readOnly: controller.loading || controller.finished
                    background: null
                    font.pixelSize: 15
                    onTextEdited: controller.to = text
                    KeyNavigation.tab: subjectField
                }
            }
            Rectangle {
                width: parent.width
                height: 44
                color: "white"
                Label {
                    id: subjectLabel
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    width: 70
                    text: "Oggetto:"
                    color: "#6d6d72"
                    font.pixelSize: 15
                }
                TextField {
                    id: subjectField
                    objectName: "mailSubjectField"
                    anchors { left: subjectLabel.right; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    text: controller.subject
                    readOnly: controller.loading || controller.finished
                    background: null
                    font.pixelSize: 15
                    onTextEdited: controller.subject = text
                    KeyNavigation.tab: saveDraftButton
                }
            }
        }

        // The body as it will be read, not editable (the screen that built it owns its content).
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: fields.bottom; topMargin: 10; bottom: buttons.top; bottomMargin: 10 }
            color: "white"
            Flickable {
                id: bodyFlick
                objectName: "mailBodyView"
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                contentWidth: width
                contentHeight: bodyText.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Text {
                    id: bodyText
                    objectName: "mailBodyText"
                    width: bodyFlick.width
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    text: controller.previewHtml
                    font.pixelSize: 14
                }
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; rightMargin: 10; bottom: parent.bottom; bottomMargin: 10 }
            spacing: 10
            Button {
                objectName: "mailCancelButton"
                text: "Annulla"
                enabled: !controller.finished
                onClicked: {
                    controller.cancel()
                }
            }
            Button {
                id: saveDraftButton
                objectName: "mailSaveDraftButton"
                text: "Salva bozza…"
                enabled: !controller.loading && !controller.finished
                onClicked: {
                    folderDialog.currentFolder = controller.draftFolderUrl
                    folderDialog.open()
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: controller.loading
        color: "#80000000"
        Column {
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator {
                objectName: "mailBusyIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: controller.loading
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Invio in corso…"
                color: "white"
                font.pixelSize: 15
            }
            Button {
                objectName: "mailStopButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Annulla"
                onClicked: controller.cancel()
            }
        }
        // Clicks stay off the form while sending.
        MouseArea { anchors.fill: parent; z: -1 }
    }
}

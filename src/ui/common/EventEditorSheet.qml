import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Style

// The calendar event editor as a sheet over the screen: openEvent({uid, title, start, end, notes,
// alarms}) shows it; "Salva" writes the event (iCalendar) and hands it to the desktop calendar
// program, then saved(path) or failed(message); "Annulla" or Escape give canceled().
Popup {
    id: sheet

    signal saved(string path)
    signal failed(string message)
    signal canceled()

    // Where the event files go (empty: "Eventi" in the documents folder).
    property string eventFolder: ""

    function openEvent(event) {
        controller.open(event)
        sheet.open()
    }

    objectName: "eventEditorSheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    width: parent ? Math.min(parent.width, 560) : 390
    height: parent ? Math.min(parent.height, 720) : 700
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    onClosed: if (!sheet.finishing) controller.cancel()
    onOpened: { sheet.finishing = false; titleRow.field.forceActiveFocus() }

    property bool finishing: false
    function finish() { sheet.finishing = true; sheet.close() }

    EventEditorViewModel {
        id: controller
        eventFolder: sheet.eventFolder
        onAlert: (title, message) => alert.show(title, message)
        onSaved: (path) => { sheet.finish(); sheet.saved(path) }
        onFailed: (message) => { sheet.finish(); sheet.failed(message) }
        onCanceled: sheet.canceled()
    }
    
    AlertDialog { id: alert }

    background: Rectangle { color: "#efeff4" }

    // The children below go into the popup's content item.
    Item {
        anchors.fill: parent
        // The sheet's own bar: "Annulla" on the left, the title, "Salva" on the right.
        Rectangle {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 44
            color: SharedGuiStyle.navigationBarColor
            ToolButton {
                objectName: "eventCancelButton"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                contentItem: Label { text: "Annulla"; color: "white"; font.pixelSize: 15; verticalAlignment: Text.AlignVCenter }
                onClicked: sheet.close()
            }
            Label {
                anchors.centerIn: parent
                width: parent.width - 180
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: controller.title
                color: "white"
                font.bold: true
                font.pixelSize: 17
            }
            ToolButton {
                objectName: "eventSaveButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                contentItem: Label { text: "Salva"; color: "white"; font.bold: true; font.pixelSize: 15; verticalAlignment: Text.AlignVCenter }
                onClicked: controller.save()
            }
        }

        Flickable {
            id: flick
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            contentHeight: form.height + 30
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: form
                width: flick.width
                spacing: 1

                EditableTextRow {
                    id: titleRow
                    objectName: "eventTitleRow"
                    width: form.width
                    rowIndex: 0
                    title: "Titolo"
                    text: controller.eventTitle
                    onEdited: (text) => controller.eventTitle = text
                }
                EditableTextRow {
                    objectName: "eventStartRow"
                    width: form.width
                    rowIndex: 1
                    title: "Inizio"
                    placeholderText: "gg/mm/aaaa hh:mm"
                    text: controller.startText
                    onEdited: (text) => controller.startText = text
                }
                EditableTextRow {
                    objectName: "eventEndRow"
                    width: form.width
                    rowIndex: 2
                    title: "Fine"
                    placeholderText: "gg/mm/aaaa hh:mm"
                    text: controller.endText
                    onEdited: (text) => controller.endText = text
                }

                SectionHeader { width: form.width; text: "Note" }
                Rectangle {
                    width: parent.width
                    height: Math.max(88, notesArea.implicitHeight)
                    color: "white"
                    TextArea {
                        id: notesArea
                        objectName: "eventNotesField"
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        background: null
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 15
                        text: controller.notes
                        onTextChanged: if (activeFocus) controller.notes = text
                        KeyNavigation.tab: alarmRepeater.count > 0 ? alarmRepeater.itemAt(0) : titleRow.field
                    }
                }

                SectionHeader { width: form.width; text: "Promemoria" }
                // The rows use this sheet's ids (see the note in AboutVomelViewController.qml).
                // qmllint disable unqualified
                Repeater {
                    id: alarmRepeater
                    model: controller.alarmModel
                    delegate: ListRow {
                        required property var modelData
                        required property int index
                        objectName: "alarmRow" + index
                        width: form.width
                        rowIndex: index
                        title: modelData.title
                        titleBold: false
                        titleSize: 15
                        selected: activeFocus
                        // The check mark of a chosen reminder.
                        CheckMark {
                            objectName: "alarmCheck"
                            anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
                            visible: parent.modelData.checked
                        }
                        onClicked: controller.toggleAlarm(index)
                        Keys.onSpacePressed: controller.toggleAlarm(index)
                        Keys.onReturnPressed: controller.toggleAlarm(index)
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}

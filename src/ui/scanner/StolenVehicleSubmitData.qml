pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Scanner

// The sighting report: e-mail, the two switches, notes, where the vehicle was seen and its colour,
// then "Invia notifica al server". While sending, every field is read-only, the back button is
// hidden and the button reads "Annulla".
NavigationPage {
    id: page
    property var result: null
    property var vehiclePhoto: null
    property var platePhoto: null
    property var gpsCoord: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    backButtonHidden: controller.loading
    background: Rectangle { color: "#efeff4" }

    StolenVehicleSubmitModel {
        id: controller
        result: page.result
        vehiclePhoto: page.vehiclePhoto
        platePhoto: page.platePhoto
        gpsCoord: page.gpsCoord
        onOpenColorPicker: (preselectedName) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("ColorPicker.qml"),
                                         { selectedName: preselectedName, caller: controller })
        }
        onAlert: (title, message, closesForm) => {
            alert.closesForm = closesForm
            alert.show(title, message)
        }
    }
    onAppeared: controller.viewWillAppear()
    Component.onCompleted: emailRow.field.forceActiveFocus()

    AlertDialog {
        id: alert
        property bool closesForm: false
        onClosed: if (alert.closesForm && page.StackView.view && page.StackView.view.currentItem === page)
                      page.StackView.view.pop()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.height + 30
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            width: page.columnWidth
            x: (page.width - width) / 2

            SectionHeader {
                width: form.width
                text: "Veicolo segnalato"
            }
            DetailRow {
                objectName: "reportSummary"
                width: form.width
                layout: "subtitle"
                title: controller.summary
                titleBold: false
                selectable: false
            }

            SectionHeader {
                width: form.width
                text: "Contatto"
            }
            EditableTextRow {
                id: emailRow
                objectName: "emailRow"
                width: form.width
                title: "Email"
                placeholderText: "facoltativa"
                text: controller.email
                readOnly: controller.loading
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onEdited: (text) => controller.email = text
                // Return ends the editing (it sends nothing).
                onAccepted: page.forceActiveFocus()
            }
            SwitchRow {
                id: nearRow
                objectName: "nearRow"
                width: form.width
                rowIndex: 1
                title: "Sono vicino al veicolo"
                checked: controller.nearUser
                enabled: !controller.loading
                onSwitched: (checked) => controller.nearUser = checked
            }
            SwitchRow {
                id: ownerRow
                objectName: "ownerRow"
                width: form.width
                title: "Sono il proprietario"
                checked: controller.owner
                enabled: !controller.loading
                onSwitched: (checked) => controller.owner = checked
            }

            SectionHeader {
                width: form.width
                text: "Colore del veicolo"
            }
            ItemDelegate {
                id: colorRow
                objectName: "colorButton"
                width: form.width
                height: 50
                enabled: !controller.loading
                onClicked: controller.chooseColor()
                Keys.onReturnPressed: controller.chooseColor()
                background: Rectangle { color: colorRow.down || colorRow.visualFocus ? "#d9d9d9" : "white" }
                contentItem: Item {}
                Label {
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    text: controller.selectedColorName !== "" ? controller.selectedColorName : "Scegli il colore"
                    font.pixelSize: 16
                    font.bold: controller.selectedColorName !== ""
                    color: controller.selectedColorName !== "" ? "black" : "#8e8e93"
                }
                Rectangle {
                    objectName: "colorSquare"
                    anchors { right: parent.right; rightMargin: 40; verticalCenter: parent.verticalCenter }
                    width: 30
                    height: 30
                    color: controller.swatchColor
                    border.width: 1
                    border.color: controller.selectedColorName !== "" ? "black" : "#555555"
                }
                Image {
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    width: 20
                    height: 20
                    source: SharedGuiStyle.cellDisclosure
                    fillMode: Image.PreserveAspectFit
                }
            }

            SectionHeader {
                width: form.width
                text: "Note"
            }
            Rectangle {
                width: form.width
                height: 100
                color: "white"
                TextArea {
                    id: notesArea
                    objectName: "notesField"
                    anchors { fill: parent; margins: 8 }
                    text: controller.notes
                    readOnly: controller.loading
                    placeholderText: "Annotazioni sul veicolo"
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 16
                    background: Rectangle { radius: 5; border.width: 1; border.color: "#c8c7cc"; color: "transparent" }
                    onTextChanged: if (notesArea.activeFocus) controller.notes = notesArea.text
                    // A line break ends the editing.
                    Keys.onReturnPressed: locationArea.forceActiveFocus()
                    Keys.onEnterPressed: locationArea.forceActiveFocus()
                    KeyNavigation.tab: locationArea
                }
            }

            SectionHeader {
                width: form.width
                text: "Dove è stato visto"
            }
            Rectangle {
                width: form.width
                height: 100
                color: "white"
                TextArea {
                    id: locationArea
                    objectName: "locationField"
                    anchors { fill: parent; margins: 8 }
                    text: controller.localization
                    readOnly: controller.loading
                    placeholderText: "Via, città, riferimenti"
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 16
                    background: Rectangle { radius: 5; border.width: 1; border.color: "#c8c7cc"; color: "transparent" }
                    onTextChanged: if (locationArea.activeFocus) controller.localization = locationArea.text
                    onActiveFocusChanged: if (locationArea.activeFocus) flick.contentY = Math.max(0, Math.min(parent.y + parent.height - flick.height + 20, flick.contentHeight - flick.height))
                    Keys.onReturnPressed: sendButton.forceActiveFocus()
                    Keys.onEnterPressed: sendButton.forceActiveFocus()
                    KeyNavigation.tab: sendButton
                }
            }

            Item { width: 1; height: 20 }

            Button {
                id: sendButton
                objectName: "sendButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(form.width - 30, 320)
                height: 48
                text: controller.sendTitle
                onClicked: controller.sendButtonPressed()
                Keys.onReturnPressed: controller.sendButtonPressed()
                Keys.onEnterPressed: controller.sendButtonPressed()
                contentItem: Item {
                    Label {
                        anchors.centerIn: parent
                        text: sendButton.text
                        color: "white"
                        font.pixelSize: 17
                        font.bold: true
                    }
                    BusyIndicator {
                        objectName: "sendSpinner"
                        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        width: 24
                        height: 24
                        running: controller.loading
                        visible: controller.loading
                        palette.dark: "white"
                    }
                }
                background: BorderImage {
                    source: "qrc:/images/button_red.png"
                    border { left: 20; right: 20; top: 12; bottom: 12 }
                    opacity: sendButton.pressed ? 0.75 : 1.0
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The vehicle editor: plate (only for a new vehicle), name, category and photo, then "Salva".
NavigationPage {
    id: page
    property string vehiclePlate: ""
    navigationTitle: "Veicolo"
    hidesBottomBarWhenPushed: true

    EditMaintenanceVehicleViewModel {
        id: controller
        vehiclePlate: page.vehiclePlate
        onOpenPage: (pageUrl, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl(pageUrl), properties)
        }
        onAlert: (title, message) => alert.show(title, message)
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
    }
    onAppeared: controller.viewWillAppear()
    Component.onCompleted: (controller.isNew ? plateCell : nameCell).field.forceActiveFocus()

    AlertDialog { id: alert }

    // No camera on the desktop: the photo comes from a file.
    ImagePicker {
        id: photoPicker
        onPicked: (path) => {
            if (!controller.setPhotoFile(path))
                alert.show("Attenzione", "Il file scelto non è un'immagine leggibile.")
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.height
        clip: true
        // A readable column on wide windows.
        Column {
            id: form
            width: Math.min(parent.width, 720)
            x: (parent.width - width) / 2
            GroupedSectionHeader { width: form.width }
            EditableCell {
                id: plateCell
                width: form.width
                height: 60
                // Room for the scanner button on the right.
                field.anchors.rightMargin: scanButton.visible ? scanButton.width + 16 : 12
                // The plate scanner, which puts the plate it reads into the cell.
                ToolButton {
                    id: scanButton
                    objectName: "vehicleScan"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 46
                    height: 46
                    visible: controller.isNew
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "Leggi la targa con lo scanner"
                    contentItem: Image {
                        source: "qrc:/images/scan_plate.png"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 64
                        sourceSize.height: 64
                    }
                    onClicked: controller.scanPlate()
                    Keys.onReturnPressed: controller.scanPlate()
                    Keys.onEnterPressed: controller.scanPlate()
                }
                rowIndex: 0
                caption: "Targa"
                placeholder: "Nuova targa"
                cellIndex: 0
                fieldObjectName: "plateField"
                text: controller.plate
                enabled: controller.isNew
                field.font.capitalization: Font.AllUppercase
                onEditingEnded: (index, text) => controller.setPlateText(text)
                KeyNavigation.tab: nameCell.field
            }
            EditableCell {
                id: nameCell
                width: form.width
                height: 60
                rowIndex: 1
                caption: "Nome"
                placeholder: "Nuovo nome"
                cellIndex: 1
                fieldObjectName: "nameField"
                text: controller.name
                onEditingEnded: (index, text) => controller.setNameText(text)
            }
            ValueRow {
                objectName: "vehicleTypeRow"
                width: form.width
                height: 60
                rowIndex: 2
                caption: "Categoria"
                value: controller.vehicleTypeLabel
                onClicked: controller.chooseVehicleType()
            }
            Rectangle {
                width: form.width
                height: 70
                color: SharedGuiStyle.rowColor(3)
                Label {
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    text: "Fotografia"
                    font.bold: true
                    font.pixelSize: 16
                }
                Button {
                    id: photoButton
                    objectName: "photoButton"
                    anchors { right: parent.right; rightMargin: 60; verticalCenter: parent.verticalCenter }
                    width: 70
                    height: 60
                    padding: 0
                    background: Rectangle { color: "white"; border.color: "grey"; border.width: 1 }
                    contentItem: Item {
                        Image {
                            anchors.fill: parent
                            anchors.margins: 1
                            visible: controller.hasPhoto
                            source: controller.photoUrl
                            cache: false
                            fillMode: Image.PreserveAspectCrop
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: !controller.hasPhoto
                            text: "Scegli"
                            color: "grey"
                        }
                    }
                    onClicked: photoPicker.open()
                }
                Button {
                    objectName: "deletePhotoButton"
                    visible: controller.hasPhoto
                    anchors { left: photoButton.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    width: 33
                    height: 33
                    text: "✕"
                    onClicked: controller.clearPhoto()
                }
            }
            Item { width: form.width; height: 24 }
            Button {
                objectName: "saveButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(300, form.width - 20)
                height: 40
                text: controller.saveText
                enabled: controller.saveEnabled
                palette.button: "#b01010"
                palette.buttonText: "white"
                font.bold: true
                onClicked: {
                    forceActiveFocus()
                    controller.save()
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}

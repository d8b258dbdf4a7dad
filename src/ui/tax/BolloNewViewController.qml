import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Tax

// A new tax lookup: plate, vehicle category, and "Ottieni informazioni", which opens the image
// check. Keys: Tab moves from the plate to the categories and the button, arrows move the check
// mark, Enter starts the lookup.
NavigationPage {
    id: page
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    // A plate given by the opener (a vehicle's screen).
    property string fixedPlate: ""
    onFixedPlateChanged: controller.fixedPlate = page.fixedPlate

    BolloNewViewModel {
        id: controller
        onShowAlert: (title, message) => alert.show(title, message)
        onOpenScanner: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push("qrc:/qml/ui/scanner/PlateRecognizerViewController.qml", properties)
        }
        onOpenCaptcha: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("CaptchaViewController.qml"), properties)
        }
    }

    Component.onCompleted: if (page.fixedPlate !== "") controller.fixedPlate = page.fixedPlate
    onAppeared: {
        controller.viewWillAppear()
        if (controller.plateEditable) plateCell.field.forceActiveFocus()
    }

    background: Rectangle { color: "#efeff4" }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        interactive: contentHeight > height
        clip: true

        Column {
            id: content
            width: Math.min(parent.width, 600)
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 20
            spacing: 0

            Item {
                width: content.width
                height: plateCell.height
                InputPlateCell {
                    id: plateCell
                    x: 10
                    width: content.width - 20 - (scanButton.visible ? scanButton.width + 8 : 0)
                    plate: controller.plateText
                    fixed: !controller.plateEditable
                    onEdited: (text) => controller.plateText = text
                    onReturnPressed: categories.forceActiveFocus()
                }
                // The plate scanner, which puts the plate it reads into the field.
                Button {
                    id: scanButton
                    objectName: "bolloScan"
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: plateCell.verticalCenter }
                    width: 50
                    height: plateCell.height
                    visible: controller.scannerAvailable && controller.plateEditable
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "Leggi la targa con lo scanner"
                    background: Rectangle {
                        radius: 8
                        color: scanButton.down ? "#e0e0e0" : "white"
                        border.color: scanButton.activeFocus ? "#2a6fdb" : "transparent"
                        border.width: 2
                    }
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
            }
            SectionFooter {
                objectName: "plateFooter"
                width: content.width
                text: controller.plateFooter
            }

            ListView {
                id: categories
                objectName: "categoryList"
                x: 10
                width: content.width - 20
                height: 150
                interactive: false
                activeFocusOnTab: true
                currentIndex: controller.vehicleType
                model: controller.categoryModel
                Keys.onUpPressed: controller.selectCategory(Math.max(0, controller.vehicleType - 1))
                Keys.onDownPressed: controller.selectCategory(Math.min(2, controller.vehicleType + 1))
                Keys.onReturnPressed: controller.compute()
                Keys.onEnterPressed: controller.compute()
                // qmllint disable unqualified
                delegate: DetailRow {
                    required property var modelData
                    required property int index
                    objectName: "categoryRow" + index
                    width: ListView.view.width
                    minimumHeight: 50
                    rowIndex: 0
                    focusPolicy: Qt.NoFocus
                    titleBold: false
                    title: modelData.title
                    accessory: modelData.checked ? "checkmark" : "none"
                    highlighted: ListView.view.activeFocus && modelData.checked
                    onClicked: controller.selectCategory(index)
                }
                // qmllint enable unqualified
            }
            Item { width: 1; height: 20 }

            Button {
                id: computeButton
                objectName: "computeButton"
                x: 10
                width: content.width - 20
                height: 46
                text: controller.computeButtonTitle
                font.bold: true
                font.pixelSize: 17
                palette.buttonText: "white"
                background: Rectangle {
                    radius: 8
                    gradient: Gradient {
                        GradientStop { position: 0; color: computeButton.down ? "#8a0000" : "#c21a1a" }
                        GradientStop { position: 1; color: "#8a0000" }
                    }
                    border.color: computeButton.activeFocus ? "#2a6fdb" : "#6a0000"
                    border.width: computeButton.activeFocus ? 2 : 1
                }
                onClicked: controller.compute()
                Keys.onReturnPressed: controller.compute()
                Keys.onEnterPressed: controller.compute()
            }
        }
    }

    // Enter anywhere on the screen starts the lookup.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: page.shownToUser && !alert.visible && !plateCell.field.activeFocus
        onActivated: controller.compute()
    }

    AlertDialog { id: alert }
}

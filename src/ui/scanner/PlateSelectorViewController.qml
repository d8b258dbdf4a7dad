import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Scanner

// The plate check after the shutter: the recognised plate in the plate editor, corrected with the
// keyboard below it (or the physical keyboard), then "Conferma": the stolen-vehicle check, or back
// to the screen that opened the scanner with the plate.
NavigationPage {
    id: page
    property string plateText: ""
    property int shape: 1
    property var plateImage: null
    property var fallbackPlateImage: null
    property var vehicleImage: null
    property var fallbackVehicleImage: null
    property QtObject caller: null
    property bool isExternalCall: false
    property var gpsCoord: null

    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }
    defaultButton: searchButton

    PlateSelectorModel {
        id: controller
        caller: page.caller
        isExternalCall: page.isExternalCall
        gpsCoord: page.gpsCoord
        onOpenResult: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("StolenVehicleResultViewController.qml"), properties)
        }
        onReturnToCaller: page.popToOpener()
    }

    // Back to the screen that opened the scanner: the first screen below this one that is not
    // the scanner (the scanner, like this screen, carries isExternalCall).
    function popToOpener() {
        const view = page.StackView.view
        if (!view)
            return
        for (let i = page.StackView.index - 1; i >= 0; --i) {
            const item = view.get(i, StackView.ForceLoad)
            if (item && item.isExternalCall === undefined) {
                view.pop(item)
                return
            }
        }
        view.pop(null)
    }

    Component.onCompleted: controller.targaObtained(page.plateText, page.shape, page.plateImage, page.fallbackPlateImage,
                                                    page.vehicleImage, page.fallbackVehicleImage)
    onAppeared: page.forceActiveFocus()

    // Letters and digits type at the selected position; Backspace and the arrows move it.
    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        event.accepted = controller.physicalKeyPressed(event.key, event.text)
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: keyboard.top }
        contentHeight: content.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: content
            width: page.columnWidth
            x: (page.width - width) / 2
            y: 12
            spacing: 12

            Loader {
                id: editorLoader
                objectName: "plateEditor"
                width: content.width
                source: controller.editor.shape === 2 ? "ModifyTargaSquareLayout.qml" : "ModifyTargaRectLayout.qml"
                onLoaded: editorLoader.item.editor = controller.editor
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Rectangle {
                    width: 96
                    height: 72
                    color: "black"
                    visible: vehiclePhoto.hasImage
                    ScannerImage {
                        id: vehiclePhoto
                        objectName: "vehicleImage"
                        anchors.fill: parent
                        image: controller.vehicleImage
                        fillMode: ScannerImage.PreserveAspectFit
                    }
                }
                Button {
                    id: searchButton
                    objectName: "selectorSearch"
                    width: 170
                    height: 56
                    text: "Conferma"
                    enabled: controller.canSearch
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: controller.searchButtonPressed()
                    contentItem: Row {
                        spacing: 8
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 28
                            height: 28
                            source: page.isExternalCall ? "qrc:/images/magnifier_nofurti.png" : "qrc:/images/magnifier.png"
                            fillMode: Image.PreserveAspectFit
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: searchButton.text
                            color: "white"
                            font.pixelSize: 18
                            font.bold: true
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: SharedGuiStyle.navigationBarColor
                        opacity: searchButton.enabled ? (searchButton.pressed ? 0.7 : 1.0) : 0.35
                    }
                }
            }
        }
    }

    CustomKeyboardView {
        id: keyboard
        objectName: "keyboard"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: implicitHeight
        showCanc: false
        onKbButtonPressed: (key) => controller.kbButtonPressed(key)
    }
}

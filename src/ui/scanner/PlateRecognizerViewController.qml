import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtMultimedia
import Motorina.Common
import Motorina.Scanner

// The live plate scanner: the picture with the target and the radar, the lock display, and below
// it the shape button, the shutter, the torch and the choice of a video or a folder of images.
// Keys: Space or Enter take the photo, S changes the shape, Escape goes back.
NavigationPage {
    id: page
    // Set by the opener: the screen that gets the plate back, and whether there is one.
    property var caller: null
    property bool isExternalCall: false

    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "black" }

    PlateRecognizerViewModel {
        id: controller
        title: page.title
        caller: page.caller
        isExternalCall: page.isExternalCall
        onShowAlert: (title, message) => alert.show(title, message)
        onLockAnimationRequested: lockAnimation.restart()
        onPlaySound: (name) => name === "Click" ? clickSound.play() : sonarSound.play()
        onOpenSelector: (properties) => {
            const component = Qt.createComponent(Qt.resolvedUrl("PlateSelectorViewController.qml"))
            if (component.status !== Component.Ready) {
                console.warn("Pagina non disponibile: PlateSelectorViewController.qml")
                return
            }
            if (page.StackView.view)
                page.StackView.view.push(component, properties)
        }
    }

    readonly property bool radarRunning: page.shownToUser && controller.hasSource && !controller.shutterBusy
    onRadarRunningChanged: page.radarRunning ? radarSweep.restart() : radarSweep.stop()

    Component.onCompleted: {
        controller.load()
        if (page.radarRunning)
            radarSweep.restart()
    }
    onAppeared: {
        controller.viewWillAppear()
        page.forceActiveFocus()
    }
    onShownToUserChanged: if (!page.shownToUser) controller.viewWillDisappear()

    SoundEffect { id: clickSound; source: "qrc:/sounds/Click.wav" }
    SoundEffect { id: sonarSound; source: "qrc:/sounds/sonar.wav" }

    readonly property int barHeight: 132
    // The 480 x 640 view, as large as the space above the buttons allows.
    readonly property real viewScale: Math.min(page.width / 480, Math.max(1, page.height - page.barHeight) / 640)

    Item {
        id: viewport
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        clip: true

        Item {
            id: scannerView
            objectName: "scannerView"
            width: 480
            height: 640
            scale: page.viewScale
            transformOrigin: Item.TopLeft
            x: Math.round((viewport.width - 480 * page.viewScale) / 2)
            y: Math.round((viewport.height - 640 * page.viewScale) / 2)
            clip: true

            ScannerImage {
                objectName: "scannerPicture"
                anchors.fill: parent
                fillMode: ScannerImage.PreserveAspectCrop
                image: controller.frame
            }

            Image {
                objectName: "scannerOverlay"
                anchors.fill: parent
                visible: controller.hasSource
                source: "qrc:/images/" + controller.overlayImage
            }

            // The radar sweep turns round the top middle of the view, half a turn at a time.
            Image {
                id: radar
                width: 1440
                height: 1440
                x: 240 - width / 2
                y: -height / 2
                visible: controller.hasSource
                source: "qrc:/images/radarSwipe.png"
                smooth: true
            }
            // One sweep after the other while the scanner is in front; each start may ping.
            NumberAnimation {
                id: radarSweep
                target: radar
                property: "rotation"
                from: 0
                to: 180
                duration: controller.radarSweepDuration
                easing.type: Easing.InOutQuad
                onStarted: controller.radarSweepStarted()
                onFinished: if (page.radarRunning) radarSweep.restart()
            }

            // The lock corners close in on the target.
            Image {
                id: lockLeft
                objectName: "scannerLockLeft"
                width: 38
                height: 38
                visible: controller.cornersShown
                source: "qrc:/images/lockLeft.png"
                // Just outside the target's lower left corner.
                readonly property real endX: controller.targetRect.x - 18
                readonly property real endY: controller.targetRect.y + controller.targetRect.height - 20
                x: endX
                y: endY
            }
            Image {
                id: lockRight
                objectName: "scannerLockRight"
                width: 38
                height: 38
                visible: controller.cornersShown
                source: "qrc:/images/lockRight.png"
                // Just outside the target's upper right corner.
                readonly property real endX: controller.targetRect.x + controller.targetRect.width - 20
                readonly property real endY: controller.targetRect.y - 18
                x: endX
                y: endY
            }
            ParallelAnimation {
                id: lockAnimation
                NumberAnimation { target: lockLeft; property: "x"; from: lockLeft.endX - 30; to: lockLeft.endX; duration: controller.lockAnimationDuration; easing.type: Easing.InQuad }
                NumberAnimation { target: lockLeft; property: "y"; from: lockLeft.endY + 30; to: lockLeft.endY; duration: controller.lockAnimationDuration; easing.type: Easing.InQuad }
                NumberAnimation { target: lockRight; property: "x"; from: lockRight.endX + 30; to: lockRight.endX; duration: controller.lockAnimationDuration; easing.type: Easing.InQuad }
                NumberAnimation { target: lockRight; property: "y"; from: lockRight.endY - 30; to: lockRight.endY; duration: controller.lockAnimationDuration; easing.type: Easing.InQuad }
            }

            Label {
                objectName: "scannerGpsLabel"
                x: 12
                y: 12
                visible: controller.positionShown
                text: controller.positionText
                color: "#33ff66"
                font.family: "Courier New"
                font.bold: true
                font.pixelSize: 18
            }

            Label {
                objectName: "scannerPlateLabel"
                x: 0
                y: controller.targetRect.y - 58
                width: 480
                height: 44
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: controller.plateText
                color: "#33ff66"
                font.family: "Courier New"
                font.bold: true
                font.pixelSize: 30
                style: Text.Outline
                styleColor: "black"
            }

            Label {
                objectName: "scannerHint"
                x: 20
                y: controller.targetRect.y + controller.targetRect.height + 40
                width: 440
                visible: controller.hasSource && !controller.lockedShown
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.hintText
                color: "white"
                font.pixelSize: 18
                style: Text.Outline
                styleColor: "black"
            }

            Label {
                objectName: "scannerLockedLabel"
                x: controller.lockedLabelRect.x
                y: controller.lockedLabelRect.y
                width: controller.lockedLabelRect.width
                height: controller.lockedLabelRect.height
                visible: controller.lockedShown
                verticalAlignment: Text.AlignVCenter
                text: controller.lockedText
                color: "#33ff66"
                font.family: "Courier New"
                font.bold: true
                font.pixelSize: 27
            }
            Rectangle {
                objectName: "scannerThumbnail"
                x: controller.thumbnailRect.x
                y: controller.thumbnailRect.y
                width: controller.thumbnailRect.width
                height: controller.thumbnailRect.height
                visible: controller.lockedShown
                color: "black"
                border.color: "#33ff66"
                border.width: 1.5
                ScannerImage {
                    anchors.fill: parent
                    anchors.margins: 1.5
                    fillMode: ScannerImage.Stretch
                    image: controller.thumbnail
                }
            }
        }

        // Without a source: what is missing, and the way to pick a file.
        Column {
            id: emptyState
            objectName: "scannerEmptyState"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            spacing: 14
            visible: !controller.hasSource && !controller.loading
            Label {
                objectName: "scannerEmptyText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.emptyStateText
                color: "#d0d0d0"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Scegli un video o una cartella di immagini da leggere come se fossero inquadrate dalla fotocamera."
                color: "#a0a0a0"
                font.pixelSize: 14
            }
        }
    }

    // The buttons under the picture.
    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: page.barHeight
        color: "#161616"

        RoundButton {
            id: shapeButton
            objectName: "scannerShape"
            anchors { verticalCenter: shutterButton.verticalCenter; right: shutterButton.left; rightMargin: 36 }
            width: 56
            height: 56
            enabled: controller.hasSource && !controller.shutterBusy
            focusPolicy: Qt.NoFocus
            Accessible.name: "Cambia forma della targa"
            background: Rectangle { radius: 28; color: shapeButton.down ? "#304030" : "#2a2a2a"; opacity: shapeButton.enabled ? 1 : 0.4 }
            contentItem: Image {
                source: shapeButton.down ? "qrc:/images/change_shape_highlite.png" : "qrc:/images/change_shape.png"
                fillMode: Image.PreserveAspectFit
                opacity: shapeButton.enabled ? 1 : 0.4
            }
            onClicked: controller.changeShape()
        }

        RoundButton {
            id: shutterButton
            objectName: "scannerShutter"
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 10 }
            width: 72
            height: 72
            enabled: controller.shutterEnabled
            focusPolicy: Qt.NoFocus
            Accessible.name: "Scatta"
            background: Item {}
            contentItem: Image {
                source: shutterButton.down || controller.shutterBusy ? "qrc:/images/take_snapshot_highlite.png"
                                                                     : "qrc:/images/take_snapshot.png"
                fillMode: Image.PreserveAspectFit
                opacity: shutterButton.enabled || controller.shutterBusy ? 1 : 0.35
            }
            onClicked: controller.shutter()
        }

        RoundButton {
            id: torchButton
            objectName: "scannerTorch"
            anchors { verticalCenter: shutterButton.verticalCenter; left: shutterButton.right; leftMargin: 36 }
            width: 56
            height: 56
            visible: controller.torchAvailable
            focusPolicy: Qt.NoFocus
            Accessible.name: "Torcia"
            background: Rectangle { radius: 28; color: torchButton.down ? "#404020" : "#2a2a2a" }
            contentItem: Image {
                source: controller.torchOn ? "qrc:/images/flash_yes.png" : "qrc:/images/flash_no.png"
                fillMode: Image.PreserveAspectFit
            }
            onClicked: controller.toggleTorch()
        }

        Button {
            id: chooseButton
            objectName: "scannerChooseSource"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 8 }
            height: 34
            enabled: !controller.shutterBusy
            focusPolicy: Qt.NoFocus
            text: controller.chooseSourceText
            font.pixelSize: 15
            palette.buttonText: "white"
            background: Rectangle {
                radius: 6
                color: chooseButton.down ? "#5a1010" : (controller.hasSource ? "#2a2a2a" : "#8a0000")
                border.color: "#6a6a6a"
            }
            onClicked: sourceSheet.show("Leggi le targhe da", controller.sourceChoices)
        }
        Label {
            objectName: "scannerSourceName"
            anchors { left: parent.left; leftMargin: 10; right: shapeButton.left; rightMargin: 6; verticalCenter: chooseButton.verticalCenter }
            visible: controller.sourceName !== "" && page.width >= 600
            text: controller.sourceName
            elide: Text.ElideMiddle
            color: "#a0a0a0"
            font.pixelSize: 12
        }
    }

    // The shutter's photos are being kept: no touches until the check screen opens.
    Popup {
        objectName: "scannerBusy"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: controller.shutterBusy
        closePolicy: Popup.NoAutoClose
        background: Item {}
        Overlay.modal: Rectangle { color: "#20000000" }
    }

    Shortcut {
        sequences: ["Space", "Return", "Enter"]
        enabled: page.shownToUser && !alert.visible && !sourceSheet.visible
        onActivated: controller.shutter()
    }
    Shortcut {
        sequence: "S"
        enabled: page.shownToUser && !alert.visible && !sourceSheet.visible
        onActivated: controller.changeShape()
    }

    ActionSheet {
        id: sourceSheet
        onTriggered: (index) => index === 0 ? videoDialog.open() : folderDialog.open()
    }
    FileDialog {
        id: videoDialog
        objectName: "scannerVideoDialog"
        title: "Scegli un video"
        fileMode: FileDialog.OpenFile
        nameFilters: controller.videoNameFilters
        acceptLabel: "Scegli"
        rejectLabel: "Annulla"
        onAccepted: controller.chooseSource(videoDialog.selectedFile)
    }
    FolderDialog {
        id: folderDialog
        objectName: "scannerFolderDialog"
        title: "Scegli una cartella di immagini"
        acceptLabel: "Scegli"
        rejectLabel: "Annulla"
        onAccepted: controller.chooseSource(folderDialog.selectedFolder)
    }

    AlertDialog { id: alert }
}

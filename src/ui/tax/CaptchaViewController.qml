import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Tax

// The image check of a tax lookup: the image, the field for its characters and the note of the
// attempt. Return (or "Conferma") sends them; Escape goes back. The agency's page runs in a web
// view kept out of sight (web-form route) or not at all (direct route).
NavigationPage {
    id: page
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    property string plate: ""
    property int vehicleType: 0
    property QtObject delegate: null
    property bool willPopTwice: false
    readonly property alias controller: controller

    CaptchaViewModel {
        id: controller
        plate: page.plate
        vehicleType: page.vehicleType
        delegate: page.delegate
        willPopTwice: page.willPopTwice
        onShowAlert: (title, message, closeAfter) => {
            page.closeAfterAlert = closeAfter
            alert.show(title, message)
        }
        onCloseScreen: (twice) => page.close(twice)
        onCaptchaFieldFocusRequested: {
            captchaTxt.text = ""
            captchaTxt.forceActiveFocus()
        }
    }

    property bool closeAfterAlert: false
    property bool started: false

    function close(twice) {
        const view = page.StackView.view
        if (!view || page.StackView.index < 0)
            return
        if (twice)
            view.pop(view.get(Math.max(0, page.StackView.index - 2)))
        else
            view.pop(view.get(Math.max(0, page.StackView.index - 1)))
    }

    // Started once the whole page (and its web view) is built.
    onAppeared: {
        if (page.started)
            return
        page.started = true
        startTimer.start()
    }
    Timer { id: startTimer; interval: 0; onTriggered: controller.viewDidLoad() }
    StackView.onRemoved: controller.viewWillDisappear()

    background: Rectangle { color: "#efeff4" }

    Column {
        anchors { top: parent.top; topMargin: 20; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width - 20, 400)
        spacing: 12

        Label {
            width: parent.width
            text: "Targa " + controller.plate
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            color: "#444b5d"
        }
        Rectangle {
            width: parent.width
            height: 90
            color: "white"
            radius: 8
            Image {
                id: captchaImg
                objectName: "captchaImage"
                anchors.centerIn: parent
                width: parent.width - 20
                height: parent.height - 20
                fillMode: Image.PreserveAspectFit
                source: controller.captchaImage
                cache: false
            }
            Label {
                anchors.centerIn: parent
                visible: controller.captchaImage === ""
                text: controller.loading ? "Caricamento immagine..." : ""
                color: "#6d6d72"
            }
        }
        TextField {
            id: captchaTxt
            objectName: "captchaText"
            width: parent.width
            height: 44
            enabled: controller.inputEnabled
            placeholderText: "Codice di sicurezza"
            horizontalAlignment: TextInput.AlignHCenter
            font.pixelSize: 24
            font.bold: text !== ""
            inputMethodHints: Qt.ImhNoPredictiveText
            Keys.onReturnPressed: controller.submit(captchaTxt.text)
            Keys.onEnterPressed: controller.submit(captchaTxt.text)
        }
        Label {
            id: underTxt
            objectName: "captchaNote"
            width: parent.width
            text: controller.note !== "" ? controller.note : "Inserire i caratteri dell'immagine e premere Invio."
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: controller.note !== "" ? "#b00000" : "#6d6d72"
        }
        Button {
            objectName: "confirmButton"
            width: parent.width
            text: "Conferma"
            enabled: controller.inputEnabled && captchaTxt.text !== ""
            onClicked: controller.submit(captchaTxt.text)
        }
    }

    Loader {
        id: webLoader
        objectName: "webViewLoader"
        visible: false
        width: 1; height: 1
        Component.onCompleted: if (controller.webRoute) webLoader.setSource("qrc:/tax-webview/CaptchaWebView.qml", { "controller": controller })
    }

    AlertDialog {
        id: alert
        onClosed: if (page.closeAfterAlert) page.close(false)
    }
}

import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Tax

// A stored tax record: "Dettagli Bollo" (amounts and deadline with the late-payment amounts, or
// the next-payment estimate once paid) and "Dettagli Veicolo", with the last update below. The
// bar's two buttons mail the record and look it up again. Keys: arrows scroll, Ctrl+M mails,
// F5 looks up again.
NavigationPage {
    id: page
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    property string plate: ""

    BolloDetailsViewModel {
        id: controller
        plate: page.plate
        onShowAlert: (title, message) => alert.show(title, message)
        onOpenCaptcha: (properties) => page.push(Qt.resolvedUrl("CaptchaViewController.qml"), properties)
        onOpenMailComposer: (properties) => page.push("qrc:/qml/ui/common/MailComposerPage.qml", properties)
    }

    function push(url, properties) {
        if (page.StackView.view)
            page.StackView.view.push(url, properties)
    }

    Component.onCompleted: controller.load()
    onAppeared: {
        controller.viewWillAppear()
        flick.forceActiveFocus()
    }

    background: Rectangle { color: "#efeff4" }

    // The bar's two momentary segments: mail, new lookup.
    Row {
        parent: page.header
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 0
        Repeater {
            model: [{ name: "mailButton", icon: "Reader-Email_white.png" }, { name: "reloadButton", icon: "Reload.png" }]
            delegate: ToolButton {
                id: segment
                required property var modelData
                required property int index
                objectName: modelData.name
                width: 44
                height: 30
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    color: segment.pressed ? "#40ffffff" : "transparent"
                    border.color: "#c0ffffff"
                    radius: 4
                }
                contentItem: Image {
                    source: SharedGuiStyle.imageUrl(segment.modelData.icon)
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 24
                    sourceSize.height: 24
                }
                // qmllint disable unqualified
                onClicked: segment.index === 0 ? controller.mail() : controller.reloadData()
                // qmllint enable unqualified
            }
        }
    }
    Shortcut { sequence: "Ctrl+M"; enabled: page.shownToUser; onActivated: controller.mail() }
    Shortcut { sequence: "F5"; enabled: page.shownToUser; onActivated: controller.reloadData() }

    // The header of "Dettagli Bollo": once paid, taller, with the check mark and its note.
    component PaymentHeader: Item {
        id: paymentHeader
        property string text: ""
        property bool paid: false
        property string paidNote: ""
        height: paid ? 55 : 40
        SectionHeader {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            text: paymentHeader.text
        }
        Column {
            visible: paymentHeader.paid
            anchors { right: parent.right; rightMargin: 15; bottom: parent.bottom; bottomMargin: 4 }
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30; height: 30
                source: SharedGuiStyle.imageUrl("checkmark.png")
            }
            Label { objectName: "paidNote"; text: paymentHeader.paidNote; font.pixelSize: 9; color: "black" }
        }
    }

    // The rows use this page's ids (see the violations list for why not "ComponentBehavior: Bound").
    // qmllint disable unqualified
    Flickable {
        id: flick
        objectName: "detailsFlick"
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Keys.onUpPressed: flick.contentY = Math.max(0, flick.contentY - 50)
        Keys.onDownPressed: flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + 50))
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width, 700)
            anchors.horizontalCenter: parent.horizontalCenter

            PaymentHeader { objectName: "paymentHeader"; width: content.width; text: controller.paymentHeader; paid: controller.paid; paidNote: controller.paidNote }
            Repeater {
                model: controller.paymentModel
                delegate: DetailRow {
                    required property var modelData
                    required property int index
                    objectName: "paymentRow" + index
                    width: content.width
                    minimumHeight: 50
                    rowIndex: index
                    selectable: false
                    title: modelData.title
                    detail: modelData.detail
                    titleSize: 17
                    titleColor: modelData.warning ? "red" : "black"
                    detailColor: modelData.warning ? "red" : "#6d6d72"
                }
            }
            SectionFooter { objectName: "paymentFooter"; width: content.width; text: controller.paymentFooter }

            SectionHeader { width: content.width; minimumHeight: 40; text: controller.vehicleHeader }
            Repeater {
                model: controller.vehicleModel
                delegate: DetailRow {
                    required property var modelData
                    required property int index
                    objectName: "vehicleRow" + index
                    width: content.width
                    minimumHeight: 50
                    rowIndex: index
                    selectable: false
                    title: modelData.title
                    detail: modelData.detail
                    titleSize: 17
                }
            }
            Item { width: 1; height: 10 }
            SectionFooter { objectName: "lastUpdate"; width: content.width; text: controller.footerText }
        }
    }

    // qmllint enable unqualified

    AlertDialog { id: alert }
}

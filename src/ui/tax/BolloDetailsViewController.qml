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
        onOpenMailComposer: (properties) => page.push(properties.pageUrl, properties)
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

    component ValueRow: Rectangle {
        id: valueRow
        property string value: ""
        property string caption: ""
        property bool warning: false
        property int rowIndex: 0
        height: 50
        color: SharedGuiStyle.rowColor(rowIndex)
        Column {
            anchors { left: parent.left; right: parent.right; leftMargin: 15; rightMargin: 10; verticalCenter: parent.verticalCenter }
            Label {
                width: parent.width
                text: valueRow.value
                color: valueRow.warning ? "red" : "black"
                font.bold: true
                font.pixelSize: 17
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
            Label {
                width: parent.width
                text: valueRow.caption
                color: valueRow.warning ? "red" : "#6d6d72"
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 } height: 1; color: "#e0e0e0" }
    }

    component SectionHeader: Item {
        id: sectionHeader
        property string text: ""
        property bool paid: false
        property string paidNote: ""
        height: paid ? 55 : 40
        Label {
            anchors { left: parent.left; leftMargin: 15; bottom: parent.bottom; bottomMargin: 6 }
            text: sectionHeader.text
            font.bold: true
            font.pixelSize: 17
            color: Qt.rgba(0.265, 0.294, 0.367, 1)
            style: Text.Raised
            styleColor: "white"
        }
        Column {
            visible: sectionHeader.paid
            anchors { right: parent.right; rightMargin: 15; bottom: parent.bottom; bottomMargin: 4 }
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30; height: 30
                source: SharedGuiStyle.imageUrl("checkmark.png")
            }
            Label { objectName: "paidNote"; text: sectionHeader.paidNote; font.pixelSize: 9; color: "black" }
        }
    }

    component SectionFooter: Label {
        padding: 10
        color: "#4c4c4c"
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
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

            SectionHeader { objectName: "paymentHeader"; width: content.width; text: controller.paymentHeader; paid: controller.paid; paidNote: controller.paidNote }
            Repeater {
                model: controller.paymentModel
                delegate: ValueRow {
                    required property var modelData
                    required property int index
                    objectName: "paymentRow" + index
                    width: content.width
                    rowIndex: index
                    value: modelData.title
                    caption: modelData.detail
                    warning: modelData.warning
                }
            }
            SectionFooter { objectName: "paymentFooter"; width: content.width; text: controller.paymentFooter }

            SectionHeader { width: content.width; text: controller.vehicleHeader }
            Repeater {
                model: controller.vehicleModel
                delegate: ValueRow {
                    required property var modelData
                    required property int index
                    objectName: "vehicleRow" + index
                    width: content.width
                    rowIndex: index
                    value: modelData.title
                    caption: modelData.detail
                }
            }
            Item { width: 1; height: 10 }
            Label {
                objectName: "lastUpdate"
                width: content.width
                padding: 10
                text: controller.footerText
                color: "#4c4c4c"
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    // qmllint enable unqualified

    AlertDialog { id: alert }
}

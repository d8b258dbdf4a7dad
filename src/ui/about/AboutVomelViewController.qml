import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.About

// Info tab: product name and version, links, the maker's other apps.
NavigationPage {
    id: page
    navigationTitle: controller.title
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    AboutVomelViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onOpenOtherApps: {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("OtherApplications.qml"))
        }
        onOpenMailSettings: {
            if (page.StackView.view)
                page.StackView.view.push("qrc:/qml/ui/common/MailSettingsPage.qml")
        }
    }

    onAppeared: controller.viewWillAppear()

    // The list's header, footer and rows use this page's ids. qmllint 6.4 only accepts that under
    // "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for a list's header and
    // footer ("Cannot instantiate bound component outside its creation context").
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "aboutList"
        // A readable column on a wide window.
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        model: controller.rowModel

        header: Item {
            width: list.width
            height: 40
            Label {
                anchors { left: parent.left; leftMargin: 20; bottom: parent.bottom; bottomMargin: 6 }
                text: controller.sectionHeader
                font.bold: true
                font.pixelSize: 17
                color: "#4c566c"
            }
        }

        delegate: DetailRow {
            required property var modelData
            required property int index
            width: ListView.view.width
            minimumHeight: modelData.height
            rowIndex: index
            title: modelData.title
            titleSize: 15
            detail: modelData.detail
            detailSize: modelData.detailSize
            accessoryIcon: modelData.accessory
            focusPolicy: Qt.NoFocus
            selectable: modelData.selectable
            enabled: modelData.selectable
            onClicked: controller.selectRow(index)
        }

        footer: Item {
            width: list.width
            height: controller.footerHeight + 20
            AbstractButton {
                objectName: "makerLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 60
                height: 60
                contentItem: Image {
                    source: SharedGuiStyle.imageUrl("vomel_logo.png")
                    fillMode: Image.PreserveAspectFit
                }
                onClicked: controller.logoTapped()
            }
        }
    }
    // qmllint enable unqualified
}

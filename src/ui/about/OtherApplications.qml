import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.About

// The maker's other apps; a row opens the app's page in the browser.
NavigationPage {
    id: page
    navigationTitle: controller.title
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }
    OtherApplicationsViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
    }
    onAppeared: controller.viewWillAppear()

    // The list's header, footer and rows use this page's ids. qmllint 6.4 only accepts that under
    // "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for a list's header and
    // footer ("Cannot instantiate bound component outside its creation context").
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "appList"
        // A readable column on a wide window.
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        model: controller.appCellArray
        header: Label {
            width: list.width
            height: 40
            leftPadding: 20
            verticalAlignment: Text.AlignBottom
            bottomPadding: 6
            text: controller.sectionHeader
            font.bold: true
            font.pixelSize: 17
            color: "#4c566c"
        }
        delegate: VomelAppCell {
            required property var modelData
            required property int index
            width: ListView.view.width
            height: controller.rowHeight
            app: modelData
            rowIndex: index
            onClicked: controller.selectRow(index)
        }
        footer: Label {
            width: list.width
            topPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: controller.sectionFooter
            font.pixelSize: 14
            color: "#4c566c"
        }
    }
    // qmllint enable unqualified
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.About

// The maker's other apps; a row opens the app's page in the browser.
NavigationPage {
    id: page
    navigationTitle: controller.title
    background: Rectangle { color: "#efeff4" }

    OtherApplicationsViewModel { id: controller }
    StackView.onActivated: controller.viewWillAppear()

    ListView {
        id: list
        objectName: "appList"
        anchors.fill: parent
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
}

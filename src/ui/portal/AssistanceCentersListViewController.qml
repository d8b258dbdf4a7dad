import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Portal

// The inspection centres of the profile, with the mail button.
NavigationPage {
    id: page
    property alias userName: controller.userName
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    rightButtonIcon: SharedGuiStyle.imageUrl("Reader-Email_white.png")
    onRightButtonClicked: controller.mailList()

    AlertDialog { id: alert }

    AssistanceCentersListViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onOpenPage: (url, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(url, properties)
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        // An alert already open over the window keeps the keyboard.
        if (Overlay.overlay && Overlay.overlay.children.length === 0)
            list.forceActiveFocus()
    }

    // The rows use this page's ids (see the other list pages).
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "recordList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: controller.selectRow(list.currentIndex)

        delegate: PortalRow {
            required property var modelData
            required property int index
            objectName: "recordRow" + index
            width: ListView.view.width
            minimumHeight: controller.rowHeight
            rowIndex: index
            rowData: modelData
            detailSize: 14
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: if (modelData.selectable) controller.selectRow(index)
        }
    }
    // qmllint enable unqualified
}

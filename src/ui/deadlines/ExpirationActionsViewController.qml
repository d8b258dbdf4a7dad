import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Deadlines

// One deadline: its cell, then completion, calendar, edit and delete.
NavigationPage {
    id: page
    property alias expirationId: controller.expirationId
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    ExpirationActionsViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onOpenEditor: (expirationId) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("NewExpirationViewController.qml"),
                                         { "expirationId": expirationId, "hidesBottomBarWhenPushed": true })
        }
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
        onOpenEventEditor: (event) => eventEditor.openEvent(event)
    }

    EventEditorSheet {
        id: eventEditor
        onSaved: controller.eventSaved()
        onFailed: controller.eventFailed()
    }

    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    AlertDialog { id: alert }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "actionList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)

        header: Item {
            width: list.width
            height: 130 + 20
            ExpirationCell {
                objectName: "expirationCell"
                width: parent.width
                cellData: controller.cell
                showsDisclosure: false
                alwaysShowsTipLabel: true
                enabled: false
            }
        }

        delegate: ListRow {
            required property var modelData
            required property int index
            objectName: "action_" + modelData.action
            width: ListView.view.width
            height: 55
            rowIndex: index
            title: modelData.title
            detail: modelData.detail
            image: SharedGuiStyle.imageUrl(modelData.image)
            accessory: modelData.disclosure === true ? SharedGuiStyle.cellDisclosure : ""
            selected: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }

        footer: Label {
            width: list.width
            height: 80
            visible: controller.cell.description === undefined
            text: "La scadenza non esiste più."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#6d6d72"
        }
    }
    // qmllint enable unqualified
}

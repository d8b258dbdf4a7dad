import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Deadlines

// Deadlines tab: pending or completed deadlines with their urgency bands, the row that adds a
// deadline, the update of every stale profile, the mail of the list.
NavigationPage {
    id: page
    navigationTitle: controller.title
    rightButtonIcon: controller.updatingInformations ? "" : SharedGuiStyle.imageUrl("Reader-Email_white.png")
    rightButtonText: controller.updatingInformations ? "Annulla" : ""
    // The shell keeps the tab bar locked while every profile is being updated.
    readonly property bool locksTabBar: controller.updatingInformations
    onRightButtonClicked: controller.updatingInformations ? controller.cancelButtonAction() : controller.sendButtonAction()

    ScadenzeViewModel {
        id: controller
        onOpenNewExpiration: (expirationId) => page.push("NewExpirationViewController.qml", { "expirationId": expirationId })
        onOpenExpirationActions: (expirationId) => page.push("ExpirationActionsViewController.qml", { "expirationId": expirationId })
        onOpenMailComposer: (properties) => page.push("qrc:/qml/ui/common/MailComposerPage.qml", properties)
        onDialogChanged: page.showDialog()
    }

    // The dialog map, Qt.callLater and the rows' Loader items are typed loosely for qmllint 6.4.
    // qmllint disable
    function push(url, properties) {
        if (!page.StackView.view)
            return false
        const component = Qt.createComponent(Qt.resolvedUrl(url))
        if (component.status !== Component.Ready)
            return false
        properties.hidesBottomBarWhenPushed = true
        page.StackView.view.push(component, properties)
        return true
    }
    function showDialog() {
        const d = controller.dialog
        if (d.title !== undefined && !question.opened)
            question.show(d.title, d.message, d.buttons)
    }

    onAppeared: {
        controller.viewDidAppear()
        list.forceActiveFocus()
    }
    onShownToUserChanged: if (!page.shownToUser) controller.viewDidDisappear()

    QuestionDialog {
        id: question
        onAnswered: (index) => controller.answerDialog(index)
        onClosed: Qt.callLater(page.showDialog)
    }

    // "Modifica" / "Fatto" on the left of the bar; hidden while every profile is being updated.
    leftButtonText: controller.updatingInformations ? "" : controller.editButtonText
    onLeftButtonClicked: controller.toggleEditing()

    // The two lists, centred in the toolbar under the bar.
    Rectangle {
        id: toolbar
        objectName: "deadlineToolbar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: controller.updatingInformations ? 0 : 44
        visible: !controller.updatingInformations
        color: "#ececec"
        SegmentedControl {
            id: segments
            objectName: "segmentedControl"
            anchors.centerIn: parent
            width: Math.min(parent.width - 24, 360)
            segments: [controller.pendingSegmentText, controller.completedSegmentText]
            currentIndex: controller.segment
            onActivated: (index) => controller.segment = index
        }
    }

    // The list's rows use this page's ids (see ViolationsViewController.qml for why).
    ListView {
        id: list
        objectName: "expirationList"
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onDeletePressed: if (controller.editing && list.currentIndex > 0) controller.deleteRow(list.currentIndex)

        delegate: Loader {
            id: rowLoader
            required property var modelData
            required property int index
            width: ListView.view.width
            height: item ? item.height : 0
            sourceComponent: modelData.kind === "deadline" ? deadlineRow
                           : modelData.kind === "progress" ? progressRow : addRow
        }

        footer: Item {
            width: list.width
            height: controller.emptyText === "" ? 0 : 140
            EmptyState {
                anchors.fill: parent
                shown: controller.emptyText !== ""
                text: controller.emptyText
            }
        }
    }

    Component {
        id: addRow
        Column {
            height: 60 + 45
            ListRow {
                objectName: "newExpirationRow"
                width: parent.width
                height: 60
                rowIndex: 1
                title: parent.parent.modelData.title
                detail: parent.parent.modelData.detail
                image: SharedGuiStyle.imageUrl(parent.parent.modelData.image)
                accessory: SharedGuiStyle.cellDisclosure
                selected: list.currentIndex === 0 && list.activeFocus
                onClicked: controller.selectRow(0)
            }
            Label {
                objectName: "deadlineFooter"
                width: parent.width
                height: 45
                text: controller.footerText
                color: "#4c4c4c"
                font.pixelSize: 11
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
        }
    }
    Component {
        id: deadlineRow
        Item {
            readonly property int rowIndex: parent.index
            height: 130 + 8
            ExpirationCell {
                id: cellItem
                objectName: "expirationCell"
                y: 8
                x: deleteButton.visible ? 44 : 0
                width: parent.width - x
                cellData: parent.parent.modelData
                rowIndex: parent.rowIndex
                editing: controller.editing
                selected: list.currentIndex === parent.rowIndex && list.activeFocus
                onClicked: controller.selectRow(parent.rowIndex)
            }
            RoundButton {
                id: deleteButton
                objectName: "deleteButton"
                visible: controller.editing && cellItem.cellData.setByUser === true
                anchors { left: parent.left; leftMargin: 6; verticalCenter: cellItem.verticalCenter }
                width: 32; height: 32
                text: "−"
                font.bold: true
                palette.button: "#d0201c"
                palette.buttonText: "white"
                onClicked: controller.deleteRow(parent.rowIndex)
            }
        }
    }
    Component {
        id: progressRow
        ListRow {
            objectName: "progressRow"
            height: 60
            rowIndex: parent.index
            selectable: false
            title: parent.modelData.title
            detail: parent.modelData.detail
            image: SharedGuiStyle.imageUrl(parent.modelData.image)
            accessory: parent.modelData.accessory === "spinner" ? "" : SharedGuiStyle.imageUrl(parent.modelData.accessory)
            BusyIndicator {
                objectName: "progressSpinner"
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                width: 32; height: 32
                running: visible
                visible: parent.accessory.toString() === ""
            }
        }
    }
    // qmllint enable
}

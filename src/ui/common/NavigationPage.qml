import QtQuick
import QtQuick.Controls
import Motorina.Style

// A screen inside a tab: dark red navigation bar with the title, a back button when the screen
// was pushed (or a left button with its own text, e.g. "Modifica"), an optional button on the
// right (image or text) and the network activity spinner. Enter that no control of the page
// takes presses the page's defaultButton (the form's main button).
Page {
    id: page

    property string navigationTitle: ""
    property url rightButtonIcon: ""
    property string rightButtonText: ""
    property bool rightButtonEnabled: true
    property string leftButtonText: ""
    property bool leftButtonEnabled: true
    property string backButtonText: "‹ Indietro"
    // The width of the page's column of rows: all of a phone, at most 720 on a wide window.
    readonly property real columnWidth: Math.min(width, 720)
    // Pressed by Enter / Return when the focused control does not take the key.
    property Item defaultButton: null
    // A pushed screen that covers the tab bar (the shell hides the bar while it is on top).
    property bool hidesBottomBarWhenPushed: false
    signal rightButtonClicked()
    signal leftButtonClicked()

    function pressDefaultButton() {
        const button = page.defaultButton
        if (!button || !button.enabled || !button.visible)
            return false
        button.clicked()
        return true
    }
    Keys.onReturnPressed: (event) => event.accepted = page.pressDefaultButton()
    Keys.onEnterPressed: (event) => event.accepted = page.pressDefaultButton()

    readonly property bool canGoBack: StackView.view !== null && StackView.view.depth > 1 && StackView.index > 0

    // The screen is in front of the user: on top of its stack and in the selected tab (the shell
    // keeps the other tabs' stacks invisible). appeared() fires each time it comes to the front:
    // its tab selected, the screen pushed, or uncovered by a pop.
    readonly property bool shownToUser: page.StackView.status === StackView.Active && page.visible
    signal appeared()
    onShownToUserChanged: if (page.shownToUser) page.appeared()

    // Escape goes back, as the back button does (a modal popup over the page takes it first).
    Shortcut {
        sequence: "Escape"
        enabled: page.shownToUser && page.canGoBack
        onActivated: page.StackView.view.pop()
    }
    Component.onCompleted: if (page.shownToUser) page.appeared()

    header: ToolBar {
        height: 44
        background: Rectangle { color: SharedGuiStyle.navigationBarColor }

        ToolButton {
            id: backButton
            objectName: "navigationBackButton"
            visible: page.canGoBack && page.leftButtonText === ""
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            background: Rectangle { radius: 4; color: backButton.pressed ? "#40ffffff" : "transparent" }
            contentItem: Label {
                text: page.backButtonText
                color: "white"
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: page.StackView.view.pop()
        }

        ToolButton {
            id: leftButton
            objectName: "navigationLeftButton"
            visible: page.leftButtonText !== ""
            enabled: page.leftButtonEnabled
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            background: Rectangle { radius: 4; color: leftButton.pressed ? "#40ffffff" : "transparent" }
            contentItem: Label {
                text: page.leftButtonText
                color: "white"
                opacity: leftButton.enabled ? 1.0 : 0.4
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: page.leftButtonClicked()
        }

        NetworkActivityIndicator {
            anchors.right: rightButton.visible ? rightButton.left : parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
        }

        Label {
            anchors.centerIn: parent
            width: parent.width - 160
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.navigationTitle
            color: "white"
            font.bold: true
            font.pixelSize: 17
        }

        ToolButton {
            id: rightButton
            objectName: "navigationRightButton"
            visible: String(page.rightButtonIcon) !== "" || page.rightButtonText !== ""
            enabled: page.rightButtonEnabled
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            background: Rectangle { radius: 4; color: rightButton.pressed ? "#40ffffff" : "transparent" }
            // The text's width comes from rightTextMetrics: an id inside the content item would
            // force it to be built at once.
            contentItem: Item {
                implicitWidth: page.rightButtonText !== "" ? Math.ceil(rightTextMetrics.advanceWidth) : 28
                implicitHeight: 28
                Image {
                    anchors.fill: parent
                    visible: page.rightButtonText === ""
                    source: page.rightButtonIcon
                    fillMode: Image.PreserveAspectFit
                    opacity: rightButton.enabled ? 1.0 : 0.4
                }
                Label {
                    anchors.centerIn: parent
                    visible: page.rightButtonText !== ""
                    text: page.rightButtonText
                    color: "white"
                    font.pixelSize: 15
                }
            }
            onClicked: page.rightButtonClicked()
        }
        TextMetrics {
            id: rightTextMetrics
            font.family: rightButton.font.family
            font.pixelSize: 15
            text: page.rightButtonText
        }
    }
}

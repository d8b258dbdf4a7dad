import QtQuick
import QtWebEngine
import Motorina.Tax

// The agency's form page for the image check, in a web view whose cookies the app shares. The
// view model decides what to load and run; this reports the loads and hands back the answer.
WebEngineView {
    id: web
    required property CaptchaViewModel controller

    profile: WebEngineProfile { offTheRecord: true }

    Component.onCompleted: web.controller.attachWebProfile(web.profile)

    onLoadingChanged: (request) => {
        switch (request.status) {
        case WebEngineView.LoadStartedStatus:
            web.controller.webLoadStarted()
            break
        case WebEngineView.LoadSucceededStatus:
            web.controller.webLoadFinished(web.loading)
            break
        default:
            web.controller.webLoadFailed()
            break
        }
    }

    Connections {
        target: web.controller
        function onLoadPageRequested(url) { web.url = url }
        function onRunScriptRequested(script) { web.runJavaScript(script) }
        function onReadAnswerPageRequested() {
            web.runJavaScript("document.body.innerHTML", function(html) { web.controller.answerPageRead(String(html)) })
        }
        function onStopWebViewRequested() { if (web.loading) web.stop() }
    }
}

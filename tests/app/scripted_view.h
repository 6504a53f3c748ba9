/*
 * Stands in for the window when the controller is tested. Calls that show something append their
 * text to a list, calls that ask something take the next answer from the front of a queue, and the
 * rest count or return a fixed result. An empty queue answers like a user who declines, so a test
 * scripts only the answers it needs. Nothing waits for input.
 */
#pragma once
// A view that records what the controller shows and answers from a script, for headless runs.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/vendrix_controller.h"

namespace vx::testing {

class ScriptedView : public IVendrixView {
public:
    std::vector<std::string> Infos, Questions, OkCancels, Qualities, Progress;
    std::vector<std::pair<std::string, std::string>> Once;
    std::vector<std::vector<std::string>> Uploads;
    std::deque<bool> Answers;                    // Confirm; No when empty
    std::deque<std::vector<std::string>> Picks;  // ChoosePictures; cancelled when empty
    std::deque<std::string> SaveNames;           // ChooseSaveFile; cancelled when empty, "" keeps the preset
    std::vector<std::string> SavePresets;
    // The file list is recorded in Uploads even when this is false.
    bool UploadResult = true;
    int CancelAtProgress = -1;  // ProgressCancelled turns true once this many texts were shown
    // Called from ProcessEvents, the moment at which a real window would deliver clicks. Tests use
    // it to call back into the controller while it is still working.
    std::function<void()> OnQuality;
    // Busy is a balance, up one for on and down one for off, so 0 means that each switch was
    // undone. The others only grow.
    int Busy = 0, Pictures = 0, Lists = 0, Started = 0, Ended = 0;

    void ShowInfo(const std::string& t) override { Infos.push_back(t); }
    bool Confirm(const std::string& t) override {
        Questions.push_back(t);
        if (Answers.empty()) return false;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void ShowOkCancel(const std::string& t) override { OkCancels.push_back(t); }
    void InformOnce(const std::string& k, const std::string& t) override { Once.emplace_back(k, t); }
    bool ChoosePictures(bool, std::vector<std::string>& files) override {
        if (Picks.empty()) return false;
        files = Picks.front();
        Picks.pop_front();
        return true;
    }
    bool ChooseSaveFile(std::string& name) override {
        // The offered name is recorded before the answer is looked up, so a cancelled dialog
        // leaves its preset too.
        SavePresets.push_back(name);
        if (SaveNames.empty()) return false;
        if (!SaveNames.front().empty()) name = SaveNames.front();
        SaveNames.pop_front();
        return true;
    }
    bool UploadFiles(const std::vector<std::string>& files) override {
        Uploads.push_back(files);
        return UploadResult;
    }
    void SetQualityText(const std::string& t) override { Qualities.push_back(t); }
    void ProcessEvents() override {
        if (OnQuality) OnQuality();
    }
    void SetBusyCursor(bool b) override { Busy += b ? 1 : -1; }
    void PictureChanged() override { ++Pictures; }
    void BatchListChanged() override { ++Lists; }
    void ProgressStart(int) override { ++Started; }
    void ProgressText(const std::string& html) override { Progress.push_back(html); }
    void ProgressPos(int) override {}
    bool ProgressCancelled() override {
        // The list of texts only grows, so once true this stays true. A value of 0 cancels before
        // the first text, and the default -1 does not cancel.
        return CancelAtProgress >= 0 && static_cast<int>(Progress.size()) >= CancelAtProgress;
    }
    void ProgressEnd() override { ++Ended; }
};

}  // namespace vx::testing

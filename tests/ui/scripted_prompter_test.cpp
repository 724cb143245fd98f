#include "ui/scripted_prompter.h"

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

MessageRequest Box(MessageButtons buttons, const std::string& text = "Sure?") {
    return MessageRequest{"Quillet - Test", text, buttons, MessageIcon::Question};
}

TEST(ScriptedPrompterTest, AnswersInQueuedOrderAndRecordsEachQuestion) {
    ScriptedPrompter prompter;
    prompter.QueueAnswer(MessageAnswer::Yes);
    prompter.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(prompter.ShowMessage(Box(MessageButtons::YesNo, "first")), MessageAnswer::Yes);
    EXPECT_EQ(prompter.ShowMessage(Box(MessageButtons::OkCancel, "second")),
              MessageAnswer::Cancel);
    ASSERT_EQ(prompter.Asked().size(), 2u);
    const PromptRecord& first = prompter.Asked()[0];
    EXPECT_EQ(first.kind, PromptRecord::Kind::Message);
    EXPECT_EQ(first.message.title, "Quillet - Test");
    EXPECT_EQ(first.message.text, "first");
    EXPECT_EQ(first.message.buttons, MessageButtons::YesNo);
    EXPECT_EQ(first.message.icon, MessageIcon::Question);
    EXPECT_EQ(prompter.Asked()[1].message.text, "second");
    EXPECT_TRUE(prompter.AllAsScripted());
}

struct UnscriptedCase {
    MessageButtons buttons;
    MessageAnswer closing;
};

constexpr UnscriptedCase kClosingAnswers[] = {
    {MessageButtons::Ok, MessageAnswer::Ok},
    {MessageButtons::OkCancel, MessageAnswer::Cancel},
    {MessageButtons::YesNo, MessageAnswer::No},
    {MessageButtons::YesNoCancel, MessageAnswer::Cancel},
    {MessageButtons::RetryCancel, MessageAnswer::Cancel},
};

TEST(ScriptedPrompterTest, QuestionWithoutAnAnswerGetsTheClosingAnswerAndIsUnexpected) {
    for (const UnscriptedCase& c : kClosingAnswers) {
        ScriptedPrompter prompter;
        EXPECT_EQ(prompter.ShowMessage(Box(c.buttons)), c.closing);
        ASSERT_EQ(prompter.Asked().size(), 1u);
        EXPECT_TRUE(prompter.Asked()[0].unexpected);
        EXPECT_FALSE(prompter.AllAsScripted());
    }
}

TEST(ScriptedPrompterTest, AnswerThatTheBoxDoesNotOfferIsRefused) {
    ScriptedPrompter prompter;
    prompter.QueueAnswer(MessageAnswer::Yes);
    EXPECT_EQ(prompter.ShowMessage(Box(MessageButtons::OkCancel)), MessageAnswer::Cancel);
    EXPECT_TRUE(prompter.Asked()[0].unexpected);
    EXPECT_FALSE(prompter.AllAsScripted());
}

TEST(ScriptedPrompterTest, UnusedAnswersMeanTheScriptWasNotFollowed) {
    ScriptedPrompter prompter;
    prompter.QueueAnswer(MessageAnswer::Ok);
    prompter.QueuePath("/tmp/x.xml");
    EXPECT_FALSE(prompter.AllAsScripted());
    EXPECT_EQ(prompter.ShowMessage(Box(MessageButtons::Ok)), MessageAnswer::Ok);
    EXPECT_FALSE(prompter.AllAsScripted());
    EXPECT_EQ(prompter.OpenFile(FileRequest{}), "/tmp/x.xml");
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST(ScriptedPrompterTest, FileAndFolderChoosersTakePathsInOrderAndCancelAsNothing) {
    ScriptedPrompter prompter;
    prompter.QueuePath("/data/in.xml");
    prompter.QueuePath(std::nullopt);
    prompter.QueuePath("/data/folder");
    const FileRequest open{"Open", "/data", {{"XML files", "*.xml"}}};
    const FileRequest save{"Save", "/data/out.xml", {}};
    EXPECT_EQ(prompter.OpenFile(open), "/data/in.xml");
    EXPECT_EQ(prompter.SaveFile(save), std::nullopt);
    EXPECT_EQ(prompter.ChooseFolder(FolderRequest{"Folder", "/home"}), "/data/folder");
    EXPECT_EQ(prompter.ChooseFolder(FolderRequest{"Again", ""}), std::nullopt);

    const std::vector<PromptRecord>& asked = prompter.Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, PromptRecord::Kind::OpenFile);
    EXPECT_EQ(asked[0].file.initialPath, "/data");
    ASSERT_EQ(asked[0].file.filters.size(), 1u);
    EXPECT_EQ(asked[0].file.filters[0].patterns, "*.xml");
    EXPECT_EQ(asked[1].kind, PromptRecord::Kind::SaveFile);
    EXPECT_EQ(asked[1].file.title, "Save");
    EXPECT_EQ(asked[2].kind, PromptRecord::Kind::ChooseFolder);
    EXPECT_EQ(asked[2].folder.initialFolder, "/home");
    EXPECT_FALSE(asked[2].unexpected);
    EXPECT_TRUE(asked[3].unexpected);
    EXPECT_FALSE(prompter.AllAsScripted());
}

TEST(PrompterTest, BoxOffersExactlyItsButtons) {
    struct OfferCase {
        MessageButtons buttons;
        std::vector<MessageAnswer> offered;
    };
    const std::vector<OfferCase> cases{
        {MessageButtons::Ok, {MessageAnswer::Ok}},
        {MessageButtons::OkCancel, {MessageAnswer::Ok, MessageAnswer::Cancel}},
        {MessageButtons::YesNo, {MessageAnswer::Yes, MessageAnswer::No}},
        {MessageButtons::YesNoCancel,
         {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel}},
        {MessageButtons::RetryCancel, {MessageAnswer::Retry, MessageAnswer::Cancel}},
    };
    const MessageAnswer all[] = {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes,
                                 MessageAnswer::No, MessageAnswer::Retry};
    for (const OfferCase& c : cases) {
        for (const MessageAnswer answer : all) {
            const bool expected = std::find(c.offered.begin(), c.offered.end(), answer) !=
                                  c.offered.end();
            EXPECT_EQ(BoxOffers(c.buttons, answer), expected)
                << static_cast<int>(c.buttons) << " / " << static_cast<int>(answer);
        }
        EXPECT_TRUE(BoxOffers(c.buttons, ClosingAnswer(c.buttons)));
    }
}

}  // namespace
}  // namespace quillet::ui

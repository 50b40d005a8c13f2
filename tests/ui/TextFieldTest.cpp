// The text field: editing by code point in Hangul text, the length limit and the filter on typed and
// pasted text, an input method's composition, Enter, and focus moving between fields and text input
// following it.
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/KeyCode.h"
#include "engine/services/Clipboard.h"
#include "engine/view/HeadlessView.h"
#include "ui/UiTestFixture.h"

namespace {

using eng::KeyCode;

// Drives fields through the director's injected text, keys and touches, so input takes the same
// route to the focused field in each test.
class TextFieldTest : public uitest::UiTest {
protected:
    // The position is the field's centre: a field placed at (375, 900) covers x 175 to 575 and y
    // 860 to 940. Without a parent it goes straight into the scene.
    TextField* addField(eng::Vec2 at, eng::Node* parent = nullptr) {
        TextField* field = TextField::create({400, 80}, "코드", 30);
        field->setPosition(at);
        (parent ? parent : scene_)->addChild(field);
        return field;
    }
    // The text goes to whichever field has the focus, not to a field named by the test.
    void type(const std::string& text) { director_->injectText(text); }
    // Sends press and release, as listeners may act on either one.
    void key(KeyCode code) {
        director_->injectKey(code, true);
        director_->injectKey(code, false);
    }
    void keys(std::initializer_list<KeyCode> codes) {
        for (KeyCode code : codes)
            key(code);
    }
};

TEST_F(TextFieldTest, EditsAtTheCaretByCodePointInHangulText) {
    TextField* field = addField({375, 667});
    std::vector<std::string> changes;
    field->setOnChange([&changes](const std::string& text) { changes.push_back(text); });
    field->focus();
    type("가나다");
    // The caret counts code points: these three syllables take nine bytes in UTF-8.
    EXPECT_EQ(field->getCaret(), 3u);
    // Moves the caret from 3 to 1, so the x lands between the first and second syllable.
    keys({KeyCode::KEY_LEFT_ARROW, KeyCode::KEY_LEFT_ARROW});
    type("x");
    EXPECT_EQ(field->getText(), "가x나다");
    EXPECT_EQ(field->getCaret(), 2u);
    key(KeyCode::KEY_BACKSPACE);
    EXPECT_EQ(field->getText(), "가나다");
    // Backspace left the caret at 1, so Delete takes the syllable after it, the middle one.
    key(KeyCode::KEY_DELETE);
    EXPECT_EQ(field->getText(), "가다");
    keys({KeyCode::KEY_HOME, KeyCode::KEY_BACKSPACE, KeyCode::KEY_LEFT_ARROW});  // nothing before the start
    EXPECT_EQ(field->getCaret(), 0u);
    key(KeyCode::KEY_DELETE);
    EXPECT_EQ(field->getText(), "다");
    keys({KeyCode::KEY_END, KeyCode::KEY_DELETE, KeyCode::KEY_RIGHT_ARROW});  // nothing after the end
    type("라");
    EXPECT_EQ(field->getText(), "다라");
    // One change for each typed piece and each edit that changed something.
    EXPECT_EQ(changes, (std::vector<std::string>{"가나다", "가x나다", "가나다", "가다", "다", "다라"}));
}

TEST_F(TextFieldTest, LimitCountsCodePointsAndTheFilterSeesEveryTypedAndPastedPiece) {
    TextField* field = addField({375, 667});
    field->setMaxLength(5);
    std::vector<std::string> seen;
    // The filter gets the piece as typed, before the length limit cuts it, and what it returns is
    // what goes in.
    field->setFilter([&seen](const std::string& piece) {
        seen.push_back(piece);
        std::string kept;
        for (char c : piece)
            if (c != '-') kept += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return kept;
    });
    field->focus();
    type("ab-c");
    EXPECT_EQ(field->getText(), "ABC");
    // The clipboard's first line, its tab dropped, filtered, then cut to the two characters left.
    eng::Clipboard::setText("d\t한e\nfgh");
    // Traced: the first line "d\t한e" loses its tab, the filter turns "d한e" into "D한E", and with
    // three of five characters used only "D한" fits.
    director_->injectPaste();
    EXPECT_EQ(field->getText(), "ABCD한");
    type("z");
    EXPECT_EQ(field->getText(), "ABCD한") << "full";
    // The last entry shows that the filter is asked even when the field is already full.
    EXPECT_EQ(seen, (std::vector<std::string>{"ab-c", "d한e", "z"}));

    field->setText("1234567");
    EXPECT_EQ(field->getText(), "12345");
    // Lowering the limit cuts the present text at once, and the caret must not be left beyond the
    // new end.
    field->setMaxLength(3);
    EXPECT_EQ(field->getText(), "123");
    EXPECT_EQ(field->getCaret(), 3u);
    // Zero means no limit: all six syllables stay.
    field->setMaxLength(0);
    field->setText("가나다라마바");
    EXPECT_EQ(field->getText(), "가나다라마바");
}

TEST_F(TextFieldTest, CompositionShowsAtTheCaretUntilTheInputMethodCommitsIt) {
    TextField* field = addField({375, 667});
    int changes = 0;
    field->setOnChange([&changes](const std::string&) { ++changes; });
    field->setMaxLength(2);
    field->focus();
    type("가");
    key(KeyCode::KEY_HOME);
    director_->injectTextComposition("ㄴ", 1);
    // Each composition replaces the one before it, so the result is the single syllable and not
    // both pieces.
    director_->injectTextComposition("나", 1);
    EXPECT_EQ(field->getComposition(), "나");
    EXPECT_EQ(field->getText(), "가") << "not part of the text yet";
    // The commit arrives as ordinary typed text, then an empty composition closes it. The text
    // goes in at the caret, which Home put at 0, so the caret ends at 1.
    type("나");
    director_->injectTextComposition("", 0);
    EXPECT_EQ(field->getText(), "나가");
    EXPECT_EQ(field->getComposition(), "");
    EXPECT_EQ(field->getCaret(), 1u);
    // One change for the first syllable and one for the commit; composition updates do not call
    // the handler.
    EXPECT_EQ(changes, 2);

    // A composition past the limit still shows; its commit is cut to the limit.
    director_->injectTextComposition("다", 1);
    EXPECT_EQ(field->getComposition(), "다");
    type("다");
    EXPECT_EQ(field->getText(), "나가");
    // Losing focus drops a composition in progress.
    director_->injectTextComposition("라", 1);
    field->unfocus();
    EXPECT_EQ(field->getComposition(), "");
}

TEST_F(TextFieldTest, ACommittedCompositionLooksExactlyAsTypedText) {
    // The test compares drawn pixels, so it needs a view whose frames can be read back.
    eng::HeadlessView* view = eng::HeadlessView::create(750, 1334, eng::RendererChoice::Software);
    ASSERT_NE(view, nullptr);
    director_->setView(view);
    TextField* field = addField({375, 667});
    field->focus();
    // The field's pixels that differ from those of the reference frame.
    std::vector<eng::Color4B> reference;
    auto differing = [view, &reference] {
        int count = 0;
        std::size_t i = 0;
        // Scene y grows upwards and pixel rows are counted from the top, so the field's y range of
        // 627 to 707 is flipped against the height of 1334.
        for (int y = 1334 - 707; y < 1334 - 627; ++y) {
            for (int x = 175; x < 575; ++x, ++i) {
                const eng::Color4B pixel = view->readPixel(x, y);
                // The first call finds the list empty and fills it while comparing each pixel with
                // itself, so it counts 0. Later calls visit the pixels in the same order and
                // compare by index.
                if (i == reference.size()) reference.push_back(pixel);
                count += pixel == reference[i] ? 0 : 1;
            }
        }
        return count;
    };
    type("가");
    frames(1);
    differing();  // the reference: typed text
    field->setText("");
    director_->injectTextComposition("가", 1);
    frames(1);
    EXPECT_GT(differing(), 0) << "the composition is drawn dimmed and underlined";
    // No empty composition follows here, so the match below also shows that the commit alone ends
    // the composition's drawing.
    type("가");
    frames(1);
    EXPECT_EQ(differing(), 0);
}

TEST_F(TextFieldTest, EnterSubmitsAndTheFocusedFieldKeepsItsEditingKeysFromTheSceneBelow) {
    TextField* field = addField({375, 667});
    std::vector<std::string> submitted;
    field->setOnSubmit([&submitted](const std::string& text) { submitted.push_back(text); });
    std::vector<KeyCode> sceneKeys;
    auto* listener = eng::EventListenerKeyboard::create();
    // Records releases, so a key whose release the field keeps to itself is missing from the list.
    listener->onKeyReleased = [&sceneKeys](KeyCode code, eng::Event*) { sceneKeys.push_back(code); };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);

    key(KeyCode::KEY_ENTER);  // unfocused: the field takes no key
    field->focus();
    type("ok");
    keys({KeyCode::KEY_ENTER, KeyCode::KEY_LEFT_ARROW, KeyCode::KEY_BACK});
    EXPECT_EQ(submitted, (std::vector<std::string>{"ok"}));
    // The Enter here is the one sent before the field had the focus. The focused field keeps the
    // second Enter and the left arrow but lets Back through, so the scene can still react to it.
    EXPECT_EQ(sceneKeys, (std::vector<KeyCode>{KeyCode::KEY_ENTER, KeyCode::KEY_BACK}));
}

TEST_F(TextFieldTest, TapFocusesAndOnlyAnotherFieldTakesTheFocusFromIt) {
    TextField* first = addField({375, 900});
    TextField* second = addField({375, 500});
    tap({375, 900});
    ASSERT_EQ(TextField::focused(), first);
    EXPECT_TRUE(director_->isTextInputActive());
    const eng::Rect rect = director_->getTextInputRect();
    EXPECT_EQ(rect, eng::Rect(175, 860, 400, 80)) << "the input method's window goes by the field";
    // A tap on empty space leaves the focus alone; only the tap on the second field below moves
    // it.
    tap({375, 200});  // elsewhere
    EXPECT_TRUE(first->isFocused());
    tap({375, 500});
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    type("b");
    EXPECT_EQ(first->getText(), "");
    EXPECT_EQ(second->getText(), "b");
    EXPECT_EQ(director_->getTextInputRect(), eng::Rect(175, 460, 400, 80));
    first->setVisible(false);
    tap({375, 900});  // a hidden field takes no tap
    EXPECT_TRUE(second->isFocused());
    second->unfocus();
    EXPECT_EQ(TextField::focused(), nullptr);
    // Text input stays active while the focus moves between fields and ends once no field has it.
    EXPECT_FALSE(director_->isTextInputActive());
}

TEST_F(TextFieldTest, ATapPutsTheCaretAtTheNearestCharacterOfTheScrolledText) {
    TextField* field = addField({375, 667});
    field->focus();
    type("가나다");
    // Both taps land 18 units inside the field, whose edges are at x 175 and 575.
    tap({175 + 18, 667});  // the text's start
    EXPECT_EQ(field->getCaret(), 0u);
    tap({575 - 18, 667});  // past the text's end
    EXPECT_EQ(field->getCaret(), 3u);
    // Longer than the field: the end stays in view, so the left edge is well into the text.
    type(std::string(40, 'W'));
    tap({575 - 18, 667});
    // Three syllables and forty letters.
    EXPECT_EQ(field->getCaret(), 43u);
    tap({175 + 18, 667});
    // The exact index depends on glyph widths, so the test asks only for a caret well away from
    // the start.
    EXPECT_GT(field->getCaret(), 10u);
    key(KeyCode::KEY_HOME);  // scrolled back: the left edge is the start again
    tap({175 + 18, 667});
    EXPECT_EQ(field->getCaret(), 0u);
}

TEST_F(TextFieldTest, LeavingTheSceneOrBeingHiddenEndsTheFocusAndTextInput) {
    eng::Node* popup = addNode();
    TextField* inPopup = addField({375, 667}, popup);
    inPopup->focus();
    popup->setVisible(false);
    // The field itself is still marked visible, as only its parent was hidden; the loss of focus
    // is checked after a frame has run.
    frames(1);
    EXPECT_FALSE(inPopup->isFocused());
    EXPECT_FALSE(director_->isTextInputActive());

    popup->setVisible(true);
    inPopup->focus();
    popup->removeFromParent();
    // Removal from the scene ends the focus at once, with no frame in between.
    EXPECT_EQ(TextField::focused(), nullptr);
    EXPECT_FALSE(director_->isTextInputActive());

    // Put back, it listens again.
    scene_->addChild(popup);
    tap({375, 667});
    EXPECT_TRUE(inPopup->isFocused());
    type("a");
    EXPECT_EQ(inPopup->getText(), "a");
}

}  // namespace

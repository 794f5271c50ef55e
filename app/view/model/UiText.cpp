/*
 * Holds the interface texts in one constant table and finds them by key. A lookup walks the rows
 * from the top, compares keys as C strings and converts the chosen column to a juce::String. The
 * overload with an argument builds on the plain one and then fills in the placeholder. Keys are
 * ordinary strings that callers spell out, for example "famAr" in familyLabel or "noPresets" in
 * the card row, so renaming one here means changing its callers too; the compiler does not notice
 * a mismatch.
 */
#include "UiText.h"

#include <ProductInfo.h>

#include <cstring>

// Texts are UTF-8; every lookup converts with juce::String::fromUTF8.
const UiTextRow uiTextTable[] = {
    { "karar", "Tonic", "Karar" },
    { "kararHint", "tonic: the makam's resting note", "karar: makamın durak perdesi" },
    { "sclHint", "Scala: rooted at C4, tonic off", "Scala: C4 kök, karar kapalı" },
    { "octave", "Octave %1", "Oktav %1" },
    { "gaugeHint", "needle up: sharper · each tick: 1 %1", "iğne yukarı: tiz · her çentik: 1 %1" },
    { "cents", "cents", "sent" },
    { "comma", "comma", "drem" },
    { "quarter", "¼ tone", "¼ ton" },
    { "flatter", "%1 ¢ flatter", "%1 ¢ pes" },
    { "sharper", "%1 ¢ sharper", "%1 ¢ tiz" },
    { "reset", "Reset", "Sıfırla" },
    { "resetTip", "Drop manual edits and re-apply the tuning", "Elle yapılan değişiklikleri sil, akordu yeniden uygula" },
    { "resetDone", "Values reset", "Değerler sıfırlandı" },
    { "allOct", "All octaves", "Tüm oktavlar" },
    { "allOctTip", "Edits apply to this note in every octave", "Değişiklik bu notanın her oktavına uygulanır" },
    { "centsTip", "Type a cent value, Enter applies", "Sent değeri yaz, Enter ile uygula" },
    { "octDown", "One octave down", "Bir oktav aşağı" },
    { "octUp", "One octave up", "Bir oktav yukarı" },
    { "midiIn", "MIDI in", "MIDI giriş" },
    { "midiTip", "Physical MIDI keyboard", "Fiziksel MIDI klavye" },
    { "searching", "Searching…", "Aranıyor…" },
    { "noInput", "No input", "Giriş yok" },
    { "allInputs", "All inputs", "Tüm girişler" },
    { "noDevices", "No devices found", "Cihaz bulunamadı" },
    { "ready", "ready", "hazır" },
    { "waiting", "waiting", "bekleniyor" },
    { "portError", "Create loopMIDI port “%1”", "loopMIDI'de “%1” portu açın" },
    { "portErrorTip", "Open loopMIDI, add a port named “%1”; the app connects to it by itself.", "loopMIDI'yi açın, “%1” adlı bir port ekleyin; uygulama ona kendisi bağlanır." },
    { "auto", "Auto", "Otomatik" },
    { "modeAutoTip", "Auto: MTS-ESP when a synth listens for it, otherwise MPE. Best default.", "Otomatik: MTS-ESP dinleyen bir synth varsa onu, yoksa MPE kullanır. En iyi varsayılan." },
    { "modeMtsTip", "MTS-ESP: plain notes; MTS-ESP synths (Pianoteq, Surge XT, Vital…) retune themselves.", "MTS-ESP: notalar düz gider; MTS-ESP destekli synth'ler (Pianoteq, Surge XT, Vital…) akordu kendisi alır." },
    { "modeMpeTip", "MPE: each note on its own channel with its own pitch bend. For any MPE synth.", "MPE: her nota kendi kanalında, kendi pitch bend'iyle gider. MPE destekleyen her synth için." },
    { "modeSet", "Output: %1", "Çıkış: %1" },
    { "mtsClients", "MTS-ESP master · %1 synth(s) listening", "MTS-ESP master · %1 synth dinliyor" },
    { "mtsOther", "MTS-ESP: another app is the master", "MTS-ESP: başka bir uygulama master" },
    { "mtsNone", "MTS-ESP: not available", "MTS-ESP: yok" },
    { "langTip", "Interface language", "Arayüz dili" },
    { "tabTr", "Turkish · 53 drem", "Türk · 53 drem" },
    { "tabAr", "Arabic · ¼ tone", "Arap · ¼ ton" },
    { "tabMine", "My presets", "Presetlerim" },
    { "loadScl", "Load .scl", ".scl yükle" },
    { "loadSclTip", "Open a Scala (.scl) file, or drop one on the window", "Scala (.scl) dosyası aç ya da pencereye sürükle" },
    { "exportScl", "Export .scl", ".scl dışa aktar" },
    { "exportTip", "Save the current tuning as a 12-note .scl rooted on the tonic", "Çalan akordu karar köklü 12 notalık .scl olarak kaydet" },
    { "savePreset", "Save preset", "Preset kaydet" },
    { "saveTip", "Save the current tuning, tonic included, to My presets. Same name overwrites.", "Çalan akordu karar dahil Presetlerim'e kaydet. Aynı ad üzerine yazar." },
    { "presetName", "Preset name · Enter saves", "Preset adı · Enter kaydeder" },
    { "presetSaved", "Preset “%1” saved", "“%1” preseti kaydedildi" },
    { "presetFail", "Could not save the preset", "Preset kaydedilemedi" },
    { "presetDel", "Preset “%1” moved to the bin", "“%1” preseti çöpe taşındı" },
    { "presetBinFail", "Could not move preset “%1” to the bin", "“%1” preseti çöpe taşınamadı" },
    { "deleteTip", "Delete preset", "Preseti sil" },
    { "emptyPreset", "Empty", "Boş" },
    { "emptyBase", "Every key 0 ¢, tune it by hand", "Her tuş 0 ¢, elle akort et" },
    { "noPresets", "No presets yet. Tune it your way, then “Save preset”.", "Henüz preset yok. Akordu ayarla, sonra “Preset kaydet”." },
    { "exported", "Exported %1", "%1 dışa aktarıldı" },
    { "exportFail", "Could not write the .scl file", ".scl dosyası yazılamadı" },
    { "exportReplace", "“%1” already exists. Replace it?", "“%1” zaten var. Değiştirilsin mi?" },
    { "replace", "Replace", "Değiştir" },
    { "cancel", "Cancel", "İptal" },
    { "exportTitle", "Export Scala file", "Scala dosyasını dışa aktar" },
    { "chooseScl", "Choose a Scala file", "Scala dosyası seç" },
    { "settingsKept", "Settings could not be read; kept as %1", "Ayarlar okunamadı; %1 olarak saklandı" },
    { "settingsUnsaved", "Settings cannot be saved", "Ayarlar kaydedilemiyor" },
    { "sclBig", "%1 can't be read: file too large", "%1 okunamadı: dosya çok büyük" },
    { "sclBad", "%1 can't be read: not a valid .scl file", "%1 okunamadı: geçerli bir .scl dosyası değil" },
    { "sclLoaded", "Loaded %1", "%1 yüklendi" },
    { "sclRoot", "%1 notes · root C4", "%1 nota · kök C4" },
    { "dropScl", "Drop the .scl file", ".scl dosyasını bırak" },
    { "famTr", "53-TET · AEU", "53 drem · AEU" },
    { "famAr", "24-EDO · Arabic", "24 eşit · Arap" },
    { "onKarar", "tonic %1", "karar %1" },
    { "menuTip", "Menu", "Menü" },
    { "menuSite", "Visit " BRISQUALEN_HOME_SITE, BRISQUALEN_HOME_SITE "'ı ziyaret et" },
    { "menuHelp", "Help / Manual", "Yardım / Kılavuz" },
    { "menuUpdates", "Check for updates", "Güncellemeleri denetle" },
    { "menuAbout", "About Brisqualen", "About Brisqualen" },
    { "menuLang", "Language", "Dil" },
    { "about", "Brisqualen %1", "Brisqualen %1" },
};

// Must be computed in this file: the header declares the array without a size, so sizeof works
// only where the rows are visible. It follows the table by itself when rows are added or removed,
// and as a constant expression it is ready before any code runs.
const int uiTextRowCount = (int) (sizeof (uiTextTable) / sizeof (uiTextTable[0]));

// The language test is exact and case-sensitive, so "TR" gives English. For example, "tr" with
// "cancel" gives "İptal", and "en" or an empty language gives "Cancel".
juce::String uiText (const juce::String& language, const char* key)
{
    // strcmp must not be given a null pointer, so a null key ends here with an empty text.
    if (key == nullptr)
        return {};

    // A linear search in table order. Should two rows share a key, the upper one wins and the
    // lower one is never shown.
    for (int i = 0; i < uiTextRowCount; ++i)
    {
        // Columns are read by member name, which matters because the order here is English then
        // Turkish, the reverse of makamNameTable.
        const auto& row = uiTextTable[i];

        // Compares the characters, not the pointers, so a key works from any translation unit or
        // buffer. The texts hold non-ASCII characters, which the plain juce::String constructor
        // does not decode as UTF-8; hence fromUTF8.
        if (std::strcmp (row.key, key) == 0)
            return juce::String::fromUTF8 (language == "tr" ? row.turkish : row.english);
    }

    // An unknown key shows up on screen as itself, which makes a mistyped key visible instead of
    // leaving a blank. The plain constructor is enough because keys are ASCII.
    return juce::String (key);
}

// For example, "tr", "octave" and "4" give "Oktav 4". The argument is inserted as it stands, so a
// caller that wants a translated word or a formatted number prepares it first, as the tonic name
// for "onKarar" is.
juce::String uiText (const juce::String& language, const char* key, const juce::String& arg)
{
    // A text without the placeholder comes back unchanged and the argument is dropped. The
    // replacement also runs on the key returned for an unknown one, and on the empty text for a
    // null key, where there is nothing to replace.
    return uiText (language, key).replace ("%1", arg);
}

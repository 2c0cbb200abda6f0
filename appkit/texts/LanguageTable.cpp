/*
 * Holds the update texts in English and eleven translations and serves them as tables of key and
 * translated text. The English text is itself the key: textKeys turns the English array into
 * strings, and languageTables pairs each of them with the translation at the same index. Both
 * lists are built on first use and then kept, and languageTable returns pointers into the second.
 * Position alone links a text to its translations, so all the arrays must keep the same order.
 */
#include "appkit/texts/LanguageTable.h"

#include "appkit/ReleaseService.h"

#include <array>

namespace quillmark::appkit
{
namespace
{
// The number of texts per language. An initialiser with more texts does not compile, but one with
// fewer does, and the end of its array is then filled with null pointers. A new text therefore
// means raising this count and adding an entry at the same index to english and to every
// translation.
constexpr std::size_t keyCount = 17;
using Texts = std::array<const char*, keyCount>;

// HOST stands for the release service's host name in the privacy sentence and its translations.
constexpr const char* hostMark = "%HOST%";

// These texts double as the lookup keys, so rewording one changes its key in every translated
// table, and a text that is looked up must match it exactly. The privacy sentence at index 4 needs
// care: textOf replaces its %HOST%, so the key holds the host name and not the mark. Placeholders
// in braces, such as {version}, pass unchanged into both keys and translations.
constexpr Texts english {
    "{product} {version} ({format}). Click for updates",
    "Check for updates",
    "Automatically, once a day",
    "Asks GitHub for the latest release. Nothing is sent to us.",
    "The request goes to %HOST%, which sees your IP address and this product's name and version. Nothing reaches the maker, and the versions are compared here on your machine.",
    "Asks {site} for the latest release.",
    "The request goes to {site}, the maker's site, which sees your IP address and this product's name and version. Nothing else is sent, and the versions are compared here on your machine.",
    "Like the app?",
    "Close",
    "Copy build stamp",
    "copied",
    "Checking for updates",
    "Could not check (offline?)",
    "Up to date",
    "Update available: v{version}, download",
    "Latest release: v{version}, download",
    "Download",
};

// One language as plain pointers to literals; languageTables makes the juce::String objects from
// them.
struct Translation
{
    // Two lower-case letters, because languageTable refuses any other length and compares
    // case-sensitively. An entry with a three-letter code would be listed by languageTables but
    // never found by languageTable.
    const char* code;
    Texts texts;
};

const Translation translations[] = {
    { "de",
      { "{product} {version} ({format}). Klicken für Updates",
        "Nach Updates suchen",
        "Automatisch, einmal am Tag",
        "Fragt GitHub nach der neuesten Version. An uns wird nichts gesendet.",
        "Die Anfrage geht an %HOST%; GitHub sieht Ihre IP-Adresse sowie Namen und Version dieses Produkts. Beim Hersteller kommt nichts an, und die Versionen werden hier auf Ihrem Rechner verglichen.",
        "Fragt {site} nach der neuesten Version.",
        "Die Anfrage geht an {site}, die Website des Herstellers; sie sieht Ihre IP-Adresse sowie Namen und Version dieses Produkts. Sonst wird nichts gesendet, und die Versionen werden hier auf Ihrem Rechner verglichen.",
        "Gefällt Ihnen die App?",
        "Schließen",
        "Build-Stempel kopieren",
        "kopiert",
        "Suche nach Updates",
        "Prüfung fehlgeschlagen (offline?)",
        "Aktuell",
        "Update verfügbar: v{version}, herunterladen",
        "Neueste Version: v{version}, herunterladen",
        "Herunterladen" } },
    { "uk",
      { "{product} {version} ({format}). Натисніть, щоб перевірити оновлення",
        "Перевірити оновлення",
        "Автоматично, раз на день",
        "Запитує в GitHub останній випуск. Нам нічого не надсилається.",
        "Запит надходить до %HOST%, який бачить вашу IP-адресу, назву та версію цього продукту. До виробника нічого не потрапляє, а версії порівнюються тут, на вашому комп’ютері.",
        "Запитує в {site} останній випуск.",
        "Запит надходить до {site}, сайту виробника, який бачить вашу IP-адресу, назву та версію цього продукту. Більше нічого не надсилається, а версії порівнюються тут, на вашому комп’ютері.",
        "Подобається застосунок?",
        "Закрити",
        "Копіювати штамп збірки",
        "скопійовано",
        "Перевірка оновлень",
        "Не вдалося перевірити (немає мережі?)",
        "Актуальна версія",
        "Доступне оновлення: v{version}, завантажити",
        "Останній випуск: v{version}, завантажити",
        "Завантажити" } },
    { "ru",
      { "{product} {version} ({format}). Нажмите, чтобы проверить обновления",
        "Проверить обновления",
        "Автоматически, раз в день",
        "Запрашивает у GitHub последний выпуск. Нам ничего не отправляется.",
        "Запрос уходит на %HOST%, который видит ваш IP-адрес, название и версию этого продукта. Производитель ничего не получает, а версии сравниваются здесь, на вашем компьютере.",
        "Запрашивает у {site} последний выпуск.",
        "Запрос уходит на {site}, сайт производителя, который видит ваш IP-адрес, название и версию этого продукта. Больше ничего не отправляется, а версии сравниваются здесь, на вашем компьютере.",
        "Нравится приложение?",
        "Закрыть",
        "Копировать штамп сборки",
        "скопировано",
        "Проверка обновлений",
        "Не удалось проверить (нет сети?)",
        "Актуальная версия",
        "Доступно обновление: v{version}, скачать",
        "Последний выпуск: v{version}, скачать",
        "Скачать" } },
    { "cs",
      { "{product} {version} ({format}). Kliknutím zkontrolujete aktualizace",
        "Zkontrolovat aktualizace",
        "Automaticky, jednou denně",
        "Zeptá se GitHubu na nejnovější vydání. Nám se nic neposílá.",
        "Požadavek jde na %HOST%, který vidí vaši IP adresu a název a verzi tohoto produktu. K výrobci se nic nedostane a verze se porovnávají zde na vašem počítači.",
        "Zeptá se {site} na nejnovější vydání.",
        "Požadavek jde na {site}, web výrobce, který vidí vaši IP adresu a název a verzi tohoto produktu. Nic dalšího se neposílá a verze se porovnávají zde na vašem počítači.",
        "Líbí se vám aplikace?",
        "Zavřít",
        "Kopírovat razítko sestavení",
        "zkopírováno",
        "Hledání aktualizací",
        "Kontrola se nezdařila (offline?)",
        "Aktuální",
        "Dostupná aktualizace: v{version}, stáhnout",
        "Nejnovější vydání: v{version}, stáhnout",
        "Stáhnout" } },
    { "es",
      { "{product} {version} ({format}). Haz clic para buscar actualizaciones",
        "Buscar actualizaciones",
        "Automáticamente, una vez al día",
        "Pregunta a GitHub por la última versión. No se nos envía nada.",
        "La solicitud va a %HOST%, que ve tu dirección IP y el nombre y la versión de este producto. Al fabricante no le llega nada, y las versiones se comparan aquí, en tu equipo.",
        "Pregunta a {site} por la última versión.",
        "La solicitud va a {site}, el sitio del fabricante, que ve tu dirección IP y el nombre y la versión de este producto. No se envía nada más, y las versiones se comparan aquí, en tu equipo.",
        "¿Te gusta la app?",
        "Cerrar",
        "Copiar sello de compilación",
        "copiado",
        "Buscando actualizaciones",
        "No se pudo comprobar (¿sin conexión?)",
        "Actualizado",
        "Actualización disponible: v{version}, descargar",
        "Última versión: v{version}, descargar",
        "Descargar" } },
    { "fr",
      { "{product} {version} ({format}). Cliquez pour les mises à jour",
        "Rechercher des mises à jour",
        "Automatiquement, une fois par jour",
        "Demande la dernière version à GitHub. Rien ne nous est envoyé.",
        "La requête est envoyée à %HOST%, qui voit votre adresse IP ainsi que le nom et la version de ce produit. Rien ne parvient au fabricant, et les versions sont comparées ici, sur votre machine.",
        "Demande la dernière version à {site}.",
        "La requête est envoyée à {site}, le site du fabricant, qui voit votre adresse IP ainsi que le nom et la version de ce produit. Rien d’autre n’est envoyé, et les versions sont comparées ici, sur votre machine.",
        "Vous aimez l’application\u00a0?",
        "Fermer",
        "Copier le tampon de build",
        "copié",
        "Recherche de mises à jour",
        "Vérification impossible (hors ligne\u00a0?)",
        "À jour",
        "Mise à jour disponible\u00a0: v{version}, télécharger",
        "Dernière version\u00a0: v{version}, télécharger",
        "Télécharger" } },
    { "it",
      { "{product} {version} ({format}). Clicca per gli aggiornamenti",
        "Cercare aggiornamenti",
        "Automaticamente, una volta al giorno",
        "Chiede a GitHub l’ultima versione. A noi non viene inviato nulla.",
        "La richiesta va a %HOST%, che vede il tuo indirizzo IP e il nome e la versione di questo prodotto. Al produttore non arriva nulla, e le versioni vengono confrontate qui, sul tuo computer.",
        "Chiede a {site} l’ultima versione.",
        "La richiesta va a {site}, il sito del produttore, che vede il tuo indirizzo IP e il nome e la versione di questo prodotto. Non viene inviato nient’altro, e le versioni vengono confrontate qui, sul tuo computer.",
        "Ti piace l’app?",
        "Chiudi",
        "Copia il timbro di build",
        "copiato",
        "Ricerca aggiornamenti",
        "Verifica non riuscita (offline?)",
        "Aggiornato",
        "Aggiornamento disponibile: v{version}, scarica",
        "Ultima versione: v{version}, scarica",
        "Scarica" } },
    { "pl",
      { "{product} {version} ({format}). Kliknij, aby sprawdzić aktualizacje",
        "Sprawdź aktualizacje",
        "Automatycznie, raz dziennie",
        "Pyta GitHub o najnowsze wydanie. Nic nie jest wysyłane do nas.",
        "Zapytanie trafia do %HOST%, który widzi Twój adres IP oraz nazwę i wersję tego produktu. Do producenta nic nie trafia, a wersje są porównywane tutaj, na Twoim komputerze.",
        "Pyta {site} o najnowsze wydanie.",
        "Zapytanie trafia do {site}, witryny producenta, która widzi Twój adres IP oraz nazwę i wersję tego produktu. Nic więcej nie jest wysyłane, a wersje są porównywane tutaj, na Twoim komputerze.",
        "Podoba Ci się aplikacja?",
        "Zamknij",
        "Kopiuj znacznik kompilacji",
        "skopiowano",
        "Sprawdzanie aktualizacji",
        "Nie udało się sprawdzić (offline?)",
        "Aktualna wersja",
        "Dostępna aktualizacja: v{version}, pobierz",
        "Najnowsze wydanie: v{version}, pobierz",
        "Pobierz" } },
    { "pt",
      { "{product} {version} ({format}). Clique para procurar atualizações",
        "Procurar atualizações",
        "Automaticamente, uma vez por dia",
        "Pergunta ao GitHub pela versão mais recente. Nada é enviado para nós.",
        "O pedido vai para %HOST%, que vê o seu endereço IP e o nome e a versão deste produto. Nada chega ao fabricante, e as versões são comparadas aqui, no seu computador.",
        "Pergunta a {site} pela versão mais recente.",
        "O pedido vai para {site}, o site do fabricante, que vê o seu endereço IP e o nome e a versão deste produto. Nada mais é enviado, e as versões são comparadas aqui, no seu computador.",
        "Gosta da app?",
        "Fechar",
        "Copiar carimbo de compilação",
        "copiado",
        "Procurando atualizações",
        "Não foi possível verificar (offline?)",
        "Atualizado",
        "Atualização disponível: v{version}, baixar",
        "Versão mais recente: v{version}, baixar",
        "Baixar" } },
    { "ro",
      { "{product} {version} ({format}). Faceți clic pentru actualizări",
        "Caută actualizări",
        "Automat, o dată pe zi",
        "Întreabă GitHub care este cea mai nouă versiune. Nouă nu ni se trimite nimic.",
        "Cererea ajunge la %HOST%, care vede adresa dvs. IP, precum și numele și versiunea acestui produs. La producător nu ajunge nimic, iar versiunile sunt comparate aici, pe calculatorul dvs.",
        "Întreabă {site} care este cea mai nouă versiune.",
        "Cererea ajunge la {site}, site-ul producătorului, care vede adresa dvs. IP, precum și numele și versiunea acestui produs. Nu se trimite nimic altceva, iar versiunile sunt comparate aici, pe calculatorul dvs.",
        "Vă place aplicația?",
        "Închide",
        "Copiază ștampila build-ului",
        "copiat",
        "Se caută actualizări",
        "Verificare eșuată (offline?)",
        "La zi",
        "Actualizare disponibilă: v{version}, descarcă",
        "Cea mai nouă versiune: v{version}, descarcă",
        "Descarcă" } },
    { "tr",
      { "{product} {version} ({format}). Güncellemeler için tıklayın",
        "Güncellemeleri denetle",
        "Otomatik olarak, günde bir kez",
        "En son sürümü GitHub’a sorar. Bize hiçbir şey gönderilmez.",
        "İstek %HOST% adresine gider; bu adres IP adresinizi ve bu ürünün adını ve sürümünü görür. Üreticiye hiçbir şey ulaşmaz ve sürümler burada, bilgisayarınızda karşılaştırılır.",
        "En son sürümü {site} adresine sorar.",
        "İstek, üreticinin sitesi olan {site} adresine gider; site IP adresinizi ve bu ürünün adını ve sürümünü görür. Başka hiçbir şey gönderilmez ve sürümler burada, bilgisayarınızda karşılaştırılır.",
        "Uygulamayı beğendiniz mi?",
        "Kapat",
        "Derleme damgasını kopyala",
        "kopyalandı",
        "Güncellemeler denetleniyor",
        "Denetlenemedi (çevrimdışı mı?)",
        "Güncel",
        "Güncelleme var: v{version}, indir",
        "En son sürüm: v{version}, indir",
        "İndir" } },
};

// Decodes explicitly as UTF-8, since juce::String's plain const char* constructor is meant for
// ASCII and would garble letters such as "ß". Every mark in the text is replaced, and a text
// without one comes back unchanged. Keys and translations both pass through here, so they name the
// same host.
juce::String textOf (const char* utf8)
{
    return juce::String::fromUTF8 (utf8).replace (hostMark, releaseServiceHost);
}
} // namespace

// Keeps the order of english, which languageTables relies on when it reads textKeys()[i].
const std::vector<juce::String>& textKeys()
{
    // A local static is initialised once, even if several threads make the first call together,
    // and the list is only read afterwards. This initialiser must not call languageTables, whose
    // own initialiser calls textKeys: the two would wait on each other.
    static const std::vector<juce::String> keys = [] {
        std::vector<juce::String> list;
        for (const auto* text : english)
            list.push_back (textOf (text));
        return list;
    }();
    return keys;
}

// Lists English first, then the translations in their array order. The first call does all the
// string building; later calls return the same list, so references and pointers to its tables stay
// valid until the program's statics are destroyed.
const std::vector<LanguageTable>& languageTables()
{
    static const std::vector<LanguageTable> tables = [] {
        std::vector<LanguageTable> list;
        // English has no pairs because its keys are already the English texts. It is listed all
        // the same, so that languageTable finds a table for "en" instead of returning null.
        list.push_back ({ "en", {} });
        for (const auto& translation : translations)
        {
            // Pairs key and translation by index: for "de" and i = 8 this gives "Close" with
            // "Schließen". Both sides hold keyCount entries, so the index fits each of them.
            LanguageTable table { translation.code, {} };
            for (std::size_t i = 0; i < keyCount; ++i)
                table.pairs.push_back ({ textKeys()[i], textOf (translation.texts[i]) });
            // Moving hands over the pairs without copying their list; table is not used again
            // before the next round makes a new one.
            list.push_back (std::move (table));
        }
        return list;
    }();
    return tables;
}

// Returns null for a language without a table, which differs from "en", where the table exists but
// has no pairs. The pointer leads into the static list, so the caller must not delete it.
const LanguageTable* languageTable (const juce::String& code)
{
    // Only bare two-letter codes can match: "de" has 2 bytes, while "de-DE" has 5 and the empty
    // text 0, and both return null. A full locale name therefore has to be cut to its language
    // part before the call. The comparison below would refuse such codes too, but returning here
    // avoids building the tables for them.
    if (code.getNumBytesAsUTF8() != 2)
        return nullptr;
    // The loop variable has to be a reference, since its address is returned; the address of a
    // copy would dangle. The comparison is case-sensitive, so "DE" finds nothing, and if a code
    // were listed twice the first table would win.
    for (const auto& table : languageTables())
        if (table.code == code)
            return &table;
    return nullptr;
}
} // namespace quillmark::appkit

// The console library: every read, the retry, the end of input, cut texts, formatting
// as printf formats, the flush rule, read errors and write errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console_harness.hpp"

using namespace consola;

namespace {

constexpr const char* reintento = "\nNo es un número válido, vuelve a intentarlo: ";

using prueba::conEntrada;
using prueba::FinDeEjecucion;
using prueba::leerTodo;

// ---- Integers ----------------------------------------------------------------------

struct CasoEntero {
    std::string entrada;
    int esperado;
    int reintentos;  // retry messages before the value
};

TEST(LeerEntero, TakesSignedThirtyTwoBitValuesAndRetriesEverythingElse) {
    const CasoEntero casos[] = {
        {"42", 42, 0},
        {"  \t\n -17\n", -17, 0},
        {"+5\n", 5, 0},
        {"0007\n", 7, 0},
        {"2147483647\n", INT_MAX, 0},
        {"-2147483648\n", INT_MIN, 0},
        {"2147483648\n1\n", 1, 1},
        {"-2147483649\n2\n", 2, 1},
        {"-21474836480\n2\n", 2, 1},  // its first ten digits are exactly 2^31
        {"99999999999999999999999999\n3\n", 3, 1},
        {"00000000000000000000000042\n", 42, 0},
        {"123456789\n", 123456789, 0},
        {"-12345678\n", -12345678, 0},
        {"1234567890123456\n5\n", 5, 1},
        {"0000000000000001\n", 1, 0},
        {"+00000000000000001\n", 1, 0},
        {"-000000002147483648\n", INT_MIN, 0},
        {"abc\n4\n", 4, 1},
        {"- 5\n6\n", 6, 1},  // a sign with no digit; the 5 goes with its line
        {"+\n-\n8\n", 8, 2},
        {"x 1 2 3\n\n  9", 9, 1},
        {"\xc3\xb1\n10\n", 10, 1},
        {std::string(100000, 'a') + "\n5\n", 5, 1},  // one line over many reads, one retry
    };
    // Each case three ways. Alone: the first read of a run finds the buffer empty and
    // takes the number digit by digit. After a first number, with more input behind it:
    // the buffer holds it whole, read eight digits at a time. One line per read, as typed
    // at a terminal: digit by digit again, after the first line too.
    struct Modo {
        const char* nombre;
        bool primeroOtro;  // a first number "0" comes before the case
        const char* detras;
        bool porLineas;
    };
    const Modo modos[] = {
        {"alone", false, "", false},
        {"buffered", true, "                                        ", false},
        {"by lines", true, "", true},
    };
    for (const auto& modo : modos) {
        for (const auto& caso : casos) {
            const std::string nombre = caso.entrada.substr(0, 30) + " (" + modo.nombre + ")";
            const std::string entrada =
                (modo.primeroOtro ? "0\n" : "") + caso.entrada + modo.detras;
            int valor = 0;
            const auto cuerpo = [&] {
                if (modo.primeroOtro) leerEntero();
                valor = leerEntero();
            };
            const auto r = modo.porLineas ? prueba::conEntradaPorLineas(entrada, cuerpo)
                                          : conEntrada(entrada, cuerpo);
            EXPECT_FALSE(r.fin) << nombre;
            EXPECT_EQ(valor, caso.esperado) << nombre;
            std::string mensajes;
            for (int i = 0; i < caso.reintentos; ++i) mensajes += reintento;
            EXPECT_EQ(r.salida, mensajes) << nombre;
        }
    }
}

TEST(LeerEntero, ReadsEveryFormOfNumberAcrossBufferRefills) {
    // Signs, leading zeros, every length and every kind of blank, in more input than one
    // buffer holds, so numbers are also cut where the buffer is refilled.
    std::mt19937_64 azar(42);
    const char blancos[] = {' ', '\t', '\n', '\r', '\v', '\f'};
    std::string entrada;
    std::vector<int> esperados;
    for (int i = 0; i < 40000; ++i) {
        const int cifras = 1 + static_cast<int>(azar() % 10);
        long long valor = static_cast<long long>(azar() % 10000000000ULL);
        for (int k = cifras; k < 10; ++k) valor /= 10;
        if (azar() % 2) valor = -valor;
        if (valor < INT_MIN || valor > INT_MAX) continue;
        std::string texto = std::to_string(valor < 0 ? -valor : valor);
        texto.insert(0, static_cast<std::size_t>(azar() % 4 == 0 ? azar() % 8 : 0), '0');
        if (valor < 0)
            texto.insert(0, "-");
        else if (azar() % 5 == 0)
            texto.insert(0, "+");
        entrada += texto;
        for (std::size_t k = 0, n = 1 + azar() % 3; k < n; ++k) entrada += blancos[azar() % 6];
        esperados.push_back(static_cast<int>(valor));
    }
    ASSERT_GT(entrada.size(), 3u * (1u << 16));
    std::vector<int> leidos;
    const auto r = conEntrada(entrada, [&] {
        for (;;) leidos.push_back(leerEntero());
    });
    EXPECT_EQ(r.fin, 0);
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(leidos, esperados);
}

TEST(LeerEntero, LeavesTheCharacterAfterTheNumberUnread) {
    int valor = 0;
    char palabra[10];
    const auto r = conEntrada("12abc\n", [&] {
        valor = leerEntero();
        leerPalabra(palabra);
    });
    EXPECT_EQ(valor, 12);
    EXPECT_STREQ(palabra, "abc");
    EXPECT_EQ(r.salida, "");
}

TEST(LeerEntero, AfterAnIntegerTheNextIntegerSkipsTheNewline) {
    int a = 0, b = 0;
    conEntrada("1\n2\n", [&] {
        a = leerEntero();
        b = leerEntero();
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(FinDeEntrada, EndsTheRunWithStatusZeroBeforeAnythingIsTaken) {
    for (const char* entrada : {"", "   \n\t\n"}) {
        const auto r = conEntrada(entrada, [] {
            escribir("prompt: ");
            leerEntero();
            ADD_FAILURE() << "the read returned";
        });
        EXPECT_EQ(r.fin, 0);
        EXPECT_EQ(r.salida, "prompt: ");
    }
}

TEST(FinDeEntrada, ANumberCutShortIsReadAndTheNextReadEnds) {
    int valor = 0;
    const auto r = conEntrada("12", [&] {
        valor = leerEntero();
        escribir("got %d", valor);
        leerEntero();
    });
    EXPECT_EQ(valor, 12);
    EXPECT_EQ(r.fin, 0);
    EXPECT_EQ(r.salida, "got 12");
}

// A terminal's end of input is not for ever: after a Ctrl-D the next read waits for more
// typing. So once the system has said the input ended, the console asks no more. Typed:
// "4 5", Ctrl-D (the line goes as it is), Ctrl-D (the end), and then "0", which a
// console that read again would take, ending totalizer's sum with "La suma es: 9".
TEST(FinDeEntrada, AtATerminalTheSecondCtrlDEndsTotalizer) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int teclado = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(teclado, 0);
    ASSERT_EQ(write(terminal,
                    "4 5\x04\x04"
                    "0\n",
                    7),
              7);
    std::vector<int> leidos;
    const auto r = prueba::leyendoDe(teclado, [&] {
        Entero128 suma = 0;
        std::int32_t numero = 0;
        do {
            numero = leerEntero();
            leidos.push_back(numero);
            suma += numero;
        } while (numero != 0);
        escribir("La suma es: %d", suma);
    });
    close(teclado);
    close(terminal);
    EXPECT_EQ(leidos, (std::vector<int>{4, 5}));
    EXPECT_EQ(r.fin, 0);
    EXPECT_EQ(r.salida, "");
}

TEST(FinDeEntrada, AfterTextThatIsNotANumberTheRetryIsTheLastOutput) {
    const auto r = conEntrada("abc", [] { leerEntero(); });
    EXPECT_EQ(r.fin, 0);
    EXPECT_EQ(r.salida, reintento);
}

TEST(FinDeEntrada, EveryKindOfReadEndsTheRun) {
    char campo[8];
    const std::function<void()> lecturas[] = {
        [] { leerEntero(); },   [] { leerReal(); },        [&] { leerPalabra(campo); },
        [] { leerCaracter(); }, [&] { leerLinea(campo); }, [&] { leerRestoDeLinea(campo); },
        [] { leerByte(); },
    };
    for (const auto& lectura : lecturas) EXPECT_EQ(conEntrada("", lectura).fin, 0);
}

TEST(IntentarLeerEntero, ReportsFailureWithoutRetrying) {
    const std::pair<const char*, std::optional<int>> casos[] = {
        {"18\n", 18},          {"12abc\n", 12},        {"abc\n", std::nullopt},
        {"", std::nullopt},    {"  \n", std::nullopt}, {"2147483648\n", std::nullopt},
        {"-\n", std::nullopt},
    };
    for (const auto& [entrada, esperado] : casos) {
        std::optional<int> valor;
        const auto r = conEntrada(entrada, [&] { valor = intentarLeerEntero(); });
        EXPECT_FALSE(r.fin) << entrada;
        EXPECT_EQ(valor, esperado) << entrada;
        EXPECT_EQ(r.salida, "") << entrada;
    }
}

// ---- Reals -------------------------------------------------------------------------

TEST(LeerReal, ReadsTheLongestDecimalPrefix) {
    struct Caso {
        const char* entrada;
        float esperado;
        const char* queda;  // what a line read finds after the number
        int reintentos;
    };
    const Caso casos[] = {
        {"1.8\n", 1.8f, "", 0},
        {".5\n", 0.5f, "", 0},
        {"5.\n", 5.0f, "", 0},
        {"1e3\n", 1000.0f, "", 0},
        {"1E-2x\n", 0.01f, "x", 0},
        {"1e\n", 1.0f, "e", 0},
        {"2e+\n", 2.0f, "e+", 0},
        {"-3.25e+1\n", -32.5f, "", 0},
        {"0x10\n", 0.0f, "x10", 0},
        {"007.50\n", 7.5f, "", 0},
        {"3.4028235e38\n", FLT_MAX, "", 0},
        {"1e-50\n", 0.0f, "", 0},
        {"inf\n2\n", 2.0f, "", 1},
        {"nan\n2\n", 2.0f, "", 1},
        {".\n-.\n2\n", 2.0f, "", 2},
        {"1e39\n2\n", 2.0f, "", 1},
        {"3.5e38\n2\n", 2.0f, "", 1},
        {"-1e39\n2\n", 2.0f, "", 1},
    };
    for (const auto& caso : casos) {
        float valor = -1.0f;
        char resto[16];
        const auto r = conEntrada(caso.entrada, [&] {
            valor = leerReal();
            leerLinea(resto);
        });
        EXPECT_EQ(valor, caso.esperado) << caso.entrada;
        EXPECT_STREQ(resto, caso.queda) << caso.entrada;
        std::string mensajes;
        for (int i = 0; i < caso.reintentos; ++i) mensajes += reintento;
        EXPECT_EQ(r.salida, mensajes) << caso.entrada;
    }
}

TEST(LeerReal, KeepsTheSignOfZeroAndRoundsTinyValues) {
    float cero = 1.0f;
    float diminuto = 0.0f;
    conEntrada("-0 1e-40\n", [&] {
        cero = leerReal();
        diminuto = leerReal();
    });
    EXPECT_EQ(cero, 0.0f);
    EXPECT_TRUE(std::signbit(cero));
    EXPECT_EQ(diminuto, std::strtof("1e-40", nullptr));
    EXPECT_GT(diminuto, 0.0f);
}

TEST(LeerReal, RoundsAsStrtofDoes) {
    // Random decimal texts, long ones and ones near halfway points included.
    std::mt19937_64 azar(20261220);
    std::string entrada;
    std::vector<std::string> textos;
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        if (azar() % 2) t += '-';
        const int enteras = static_cast<int>(azar() % 12);
        for (int k = 0; k < enteras; ++k) t += static_cast<char>('0' + azar() % 10);
        t += '.';
        const int decimales = 1 + static_cast<int>(azar() % (i % 10 == 0 ? 900 : 20));
        for (int k = 0; k < decimales; ++k) t += static_cast<char>('0' + azar() % 10);
        if (azar() % 3 == 0) {
            t += 'e';
            t += std::to_string(static_cast<int>(azar() % 72) - 45);  // never past 1e38
        }
        textos.push_back(t);
        entrada += t + "\n";
    }
    // Exact halfway points between neighbouring floats, written out in full.
    for (float f : {1.0f, 3.0f, 16777216.0f, 1e-38f, 1e30f}) {
        char texto[1200];
        std::snprintf(texto, sizeof texto, "%.1100g",
                      (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2 * f))) / 2);
        textos.emplace_back(texto);
        entrada += std::string(texto) + "\n";
    }
    std::vector<float> leidos;
    const auto r = conEntrada(entrada, [&] {
        for (std::size_t i = 0; i < textos.size(); ++i) leidos.push_back(leerReal());
    });
    ASSERT_EQ(leidos.size(), textos.size()) << r.salida.substr(0, 200);
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const float esperado = std::strtof(textos[i].c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&leidos[i], &esperado, sizeof esperado), 0) << textos[i];
    }
}

TEST(LeerNumeroDecimal, KeepsTheFirstDigitsAndMarksTheDroppedOnes) {
    // 1.000...0001 with more zeros than digits kept: the dropped 1 shows as a final 1.
    const std::string numero = "1." + std::string(Decimal::maximoCifras + 100, '0') + "1\n";
    std::string cifras;
    std::int64_t exponente = 0;
    conEntrada(numero + numero, [&] {
        leerNumeroDecimal([&](const Decimal& d) -> std::optional<int> {
            cifras.assign(d.cifras);
            exponente = d.exponente;
            return 1;
        });
        EXPECT_EQ(leerReal(), 1.0f);
    });
    EXPECT_EQ(cifras.size(), Decimal::maximoCifras + 1);
    EXPECT_EQ(cifras, "1" + std::string(Decimal::maximoCifras - 1, '0') + "1");
    EXPECT_EQ(exponente, 1);
}

TEST(LeerNumeroDecimal, GivesTheDigitsAsTypedAndRetriesWhatTheConversionRefuses) {
    std::string cifras;
    long long exponente = 0;
    bool negativo = false;
    const auto r = conEntrada("999\n-0.00120e2\n", [&] {
        leerNumeroDecimal([&](const Decimal& d) -> std::optional<int> {
            if (d.cuantasCifras == 3 && d.exponente == 3) return std::nullopt;  // refuse 999
            cifras.assign(d.cifras, d.cuantasCifras);
            exponente = d.exponente;
            negativo = d.negativo;
            return 1;
        });
    });
    EXPECT_EQ(r.salida, reintento);
    EXPECT_EQ(cifras, "120");  // -0.120 x 10^0 = -0.00120e2
    EXPECT_EQ(exponente, 0);
    EXPECT_TRUE(negativo);
}

// ---- Text --------------------------------------------------------------------------

TEST(LeerPalabra, SkipsWhitespaceAndStopsAtTheNextBlank) {
    char a[20], b[20];
    conEntrada("  \n\thola  mundo\n", [&] {
        leerPalabra(a);
        leerPalabra(b);
    });
    EXPECT_STREQ(a, "hola");
    EXPECT_STREQ(b, "mundo");
}

TEST(TextoLargo, IsCutAtTheLastWholeUtf8CharacterThatFits) {
    struct Caso {
        const char* palabra;
        const char* guardado;  // in a field of 6 bytes: 5 and the NUL
    };
    const Caso casos[] = {
        {"abcde", "abcde"},
        {"abcdefgh", "abcde"},
        {"abcd\xc3\xb1", "abcd"},         // ñ would need bytes 5 and 6
        {"abc\xc3\xb1x", "abc\xc3\xb1"},  // ñ fits exactly
        {"ab\xe2\x82\xac\xe2\x82\xac", "ab\xe2\x82\xac"},
        {"abc\xe2\x82\xac", "abc"},  // € would need bytes 4 to 6
        {"a\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "a\xf0\x9f\x98\x80"},
        {"ab\xf0\x9f\x98\x80", "ab"},
        {"abcd\x80\x80\x80", "abcd\x80"},  // not UTF-8: cut where the field ends
        {"\x80\x80\x80\x80\x80\x80\x80", "\x80\x80\x80\x80\x80"},
        {"abcd\xc3x", "abcd\xc3"},  // a lead byte with no continuation
    };
    for (const auto& caso : casos) {
        char campo[6];
        char siguiente[6];
        conEntrada(std::string(caso.palabra) + " next\n", [&] {
            leerPalabra(campo);
            leerPalabra(siguiente);
        });
        EXPECT_STREQ(campo, caso.guardado) << caso.palabra;
        EXPECT_STREQ(siguiente, "next") << "the rest of the word is dropped: " << caso.palabra;
    }
}

TEST(TextoLargo, LinesAreCutTheSameWayAndTheirRestDropped) {
    char linea[6], otra[6];
    conEntrada("abcd\xc3\xb1 y mucho m\xc3\xa1s\nsigue\n", [&] {
        leerLinea(linea);
        leerLinea(otra);
    });
    EXPECT_STREQ(linea, "abcd");
    EXPECT_STREQ(otra, "sigue");

    char resto[6];
    char byte = 0;
    conEntrada("1234567890\n", [&] {
        leerRestoDeLinea(resto);
        byte = leerByte();
    });
    EXPECT_STREQ(resto, "12345");
    EXPECT_EQ(byte, '\n');
}

TEST(TextoLargo, AMegabyteWordFitsItsField) {
    std::string palabra(1 << 20, 'a');
    char campo[10];
    int numero = 0;
    conEntrada(palabra + " 7\n", [&] {
        leerPalabra(campo);
        numero = leerEntero();
    });
    EXPECT_STREQ(campo, "aaaaaaaaa");
    EXPECT_EQ(numero, 7);
}

TEST(LeerLinea, TakesTheLineAndItsNewline) {
    char a[20], b[20], c[20];
    conEntrada(" hola que tal\n\nfin", [&] {
        leerLinea(a);
        leerLinea(b);
        leerLinea(c);
    });
    EXPECT_STREQ(a, " hola que tal");
    EXPECT_STREQ(b, "");
    EXPECT_STREQ(c, "fin");
}

TEST(LeerRestoDeLinea, LeavesTheNewlineAndGivesTheEmptyTextBeforeOne) {
    char palabra[10], resto[10];
    int entero = 0;
    char byte = 0;
    conEntrada("5\n", [&] {
        entero = leerEntero();
        leerRestoDeLinea(resto);
        byte = leerByte();
    });
    EXPECT_EQ(entero, 5);
    EXPECT_STREQ(resto, "");
    EXPECT_EQ(byte, '\n');

    conEntrada("hola  buenos dias \n", [&] {
        leerPalabra(palabra);
        leerRestoDeLinea(resto);
    });
    EXPECT_STREQ(resto, "  buenos ");
}

TEST(Caracteres, SpaceCharSkipsWhitespaceAndGetcharDoesNot) {
    char a = 0, b = 0, c = 0;
    conEntrada("10 \n  s\n", [&] {
        leerEntero();
        a = leerByte();
        b = leerCaracter();
        c = leerByte();
    });
    EXPECT_EQ(a, ' ');
    EXPECT_EQ(b, 's');
    EXPECT_EQ(c, '\n');
}

TEST(Texto, ANulByteIsStoredAndEndsTheTextWhenPrinted) {
    char campo[10];
    const auto r = conEntrada(std::string("ab\0cd ef\n", 9), [&] {
        leerPalabra(campo);
        escribir("[%s]", campo);
    });
    EXPECT_EQ(std::memcmp(campo, "ab\0cd", 6), 0);
    EXPECT_EQ(r.salida, "[ab]");
}

// ---- Writing -----------------------------------------------------------------------

template <class... Args>
std::string formatear(FormatoPara<Args...> formato, const Args&... valores) {
    return conEntrada("", [&] { escribir(formato, valores...); }).salida;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
std::string conPrintf(const char* formato, T valor) {
    char texto[512];
    std::snprintf(texto, sizeof texto, formato, valor);
    return texto;
}
#pragma GCC diagnostic pop

TEST(Escribir, IntegersAsPrintfWritesThem) {
    for (int v : {0, 7, -7, 10, 99, 100, -100, 12345, INT_MAX, INT_MIN}) {
        EXPECT_EQ(formatear("[%d]", v), conPrintf("[%d]", v));
        EXPECT_EQ(formatear("%o", v), conPrintf("%o", static_cast<unsigned>(v)));
        EXPECT_EQ(formatear("%x", v), conPrintf("%x", static_cast<unsigned>(v)));
    }
    std::vector<long long> anchos = {LLONG_MAX, LLONG_MIN, 4294967295LL, 4294967296LL};
    for (long long potencia = 1; potencia <= LLONG_MAX / 10; potencia *= 10) {
        for (long long v : {potencia - 1, potencia, potencia + 1}) {
            anchos.push_back(v);
            anchos.push_back(-v);
        }
    }
    for (long long v : anchos) EXPECT_EQ(formatear("%d", v), conPrintf("%lld", v));
    // A seeded sample of every size, for the digit writer's quotients between the powers.
    std::mt19937_64 azar(20240601);
    std::vector<long long> muestra(100000);
    for (auto& v : muestra) v = static_cast<long long>(azar() >> (azar() % 64));
    std::string esperado;
    for (long long v : muestra) {
        esperado += conPrintf("%lld ", v);
        esperado += conPrintf("%d\n", static_cast<int>(static_cast<std::uint32_t>(v)));
    }
    const auto escrito = conEntrada("", [&] {
        for (long long v : muestra)
            escribir("%d %d\n", v, static_cast<int>(static_cast<std::uint32_t>(v)));
    });
    EXPECT_TRUE(escrito.salida == esperado);
}

TEST(Escribir, RealsAsPrintfWritesThem) {
    std::vector<double> valores = {0.0,
                                   -0.0,
                                   0.125,
                                   0.375,
                                   2.5,
                                   0.005,
                                   1.005,
                                   16.5,
                                   440.0,
                                   1e38,
                                   -1e38,
                                   FLT_MAX,
                                   FLT_MIN,
                                   1e-45,
                                   1.0 / 3,
                                   2.0 / 3,
                                   static_cast<double>(0.1f),
                                   9999.9999,
                                   0.5,
                                   1.5,
                                   -0.5,
                                   INFINITY,
                                   -INFINITY,
                                   NAN,
                                   -NAN,
                                   DBL_MAX};
    std::mt19937 azar(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(azar());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        valores.push_back(static_cast<double>(f));
    }
    for (double v : valores) {
        EXPECT_EQ(formatear("%f", v), conPrintf("%f", v));
        EXPECT_EQ(formatear("%.0f", v), conPrintf("%.0f", v));
        EXPECT_EQ(formatear("%.2f", v), conPrintf("%.2f", v));
        EXPECT_EQ(formatear("%.3f", v), conPrintf("%.3f", v));
        EXPECT_EQ(formatear("%.4f", v), conPrintf("%.4f", v));
    }
}

TEST(Escribir, TextsCharactersAndLiterals) {
    const char campo[8] = "abc";
    EXPECT_EQ(formatear("\n%s|%c|%s\t", campo, 'x', "lit"), "\nabc|x|lit\t");
    EXPECT_EQ(conEntrada("", [] { escribirLinea("Día %d: ", 3); }).salida, "Día 3: \n");
    EXPECT_EQ(formatear("100%d", 5), "1005");
}

TEST(Escribir, TwoPercentSignsWriteOne) {
    // Integers and characters take the bounded path, texts and reals the general one.
    EXPECT_EQ(formatear("100%%"), "100%");
    EXPECT_EQ(formatear("%%"), "%");
    EXPECT_EQ(formatear("%%d"), "%d");
    EXPECT_EQ(formatear("%d%%", 5), "5%");
    EXPECT_EQ(formatear("%%%d%%%%|%c", 5, 'x'), "%5%%|x");
    EXPECT_EQ(formatear("a%%b%%c%s%%", "t"), "a%b%ct%");
    EXPECT_EQ(formatear("%.1f%% de %d", 12.5, 3), "12.5% de 3");
}

// The digits of a 128-bit value, one at a time from the last.
std::string cifrasDe(Entero128 valor) {
    auto resto = static_cast<detalle::Natural128>(valor);
    if (valor < 0) resto = 0 - resto;
    std::string texto;
    do {
        texto.insert(texto.begin(), static_cast<char>('0' + static_cast<int>(resto % 10)));
        resto /= 10;
    } while (resto != 0);
    return (valor < 0 ? "-" : "") + texto;
}

TEST(Escribir, A128BitIntegerInFull) {
    const auto mayor = static_cast<Entero128>(~detalle::Natural128{0} >> 1);
    const Entero128 menor = -mayor - 1;
    ASSERT_EQ(cifrasDe(mayor), "170141183460469231731687303715884105727");
    ASSERT_EQ(cifrasDe(menor), "-170141183460469231731687303715884105728");
    std::vector<Entero128> valores = {0,
                                      mayor,
                                      menor,
                                      mayor - 1,
                                      menor + 1,
                                      INT64_MAX,
                                      INT64_MIN,
                                      static_cast<Entero128>(UINT64_MAX),
                                      static_cast<Entero128>(UINT64_MAX) + 1};
    for (Entero128 potencia = 1; potencia <= mayor / 10; potencia *= 10) {
        for (Entero128 v : {potencia - 1, potencia, potencia + 1}) {
            valores.push_back(v);
            valores.push_back(-v);
        }
    }
    for (Entero128 v : valores) {
        EXPECT_EQ(formatear("[%d]\n", v), "[" + cifrasDe(v) + "]\n") << cifrasDe(v);
        EXPECT_EQ(formatear("%s%d", "", v), cifrasDe(v)) << cifrasDe(v);
    }
}

TEST(Escribir, RealsTheSameWithSnprintfAsWithToChars) {
#if defined(__cpp_lib_to_chars)
    // Exact halfway points, values far from 1 either way, -0 and the largest precision.
    const double valores[] = {0.125,
                              0.375,
                              2.5,
                              0.5,
                              1.5,
                              -0.5,
                              -2.5,
                              1.005,
                              0.045,
                              9.5,
                              1e22,
                              1e300,
                              DBL_MAX,
                              -DBL_MAX,
                              DBL_MIN,
                              5e-324,
                              1e-20,
                              -1e-20,
                              0.1,
                              -0.0,
                              0.0,
                              1.0 / 3,
                              FLT_MAX,
                              FLT_MIN,
                              static_cast<double>(0.1f),
                              123456789012345678.0,
                              0.00000000000000000005,
                              0.000000000000000000015};
    for (double v : valores) {
        for (int precision : {0, 1, 2, 3, 6, 15, 19, 20}) {
            char conToChars[400], conSnprintf[400];
            const std::size_t a =
                detalle::ponerRealConToChars(conToChars, sizeof conToChars, v, precision);
            const std::size_t b =
                detalle::ponerRealConSnprintf(conSnprintf, sizeof conSnprintf, v, precision);
            EXPECT_EQ(std::string(conSnprintf, b), std::string(conToChars, a))
                << v << " %." << precision << "f";
        }
    }
#else
    GTEST_SKIP() << "this library has no fixed-precision to_chars";
#endif
}

TEST(Escribir, OutputLargerThanTheBufferArrivesWhole) {
    static char grande[300000];
    std::memset(grande, 'z', sizeof grande - 1);
    const auto r = conEntrada("", [] {
        for (int i = 0; i < 100000; ++i) escribir("%d\n", i);
        escribir("%s", grande);
    });
    std::string esperado;
    for (int i = 0; i < 100000; ++i) esperado += std::to_string(i) + "\n";
    esperado += std::string(sizeof grande - 1, 'z');
    EXPECT_EQ(r.salida, esperado);
}

// ---- When output is written --------------------------------------------------------

TEST(Vaciado, OutputIsWrittenWhenTheProgramWaitsAndNotBeforeABufferedRead) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const int out = memfd_create("salida", 0);
    ASSERT_EQ(write(tubo[1], "5 6\n", 4), 4);
    detalle::reiniciar(tubo[0], out, prueba::lanzarFin);
    escribir("a");
    EXPECT_EQ(leerTodo(out), "");
    leerEntero();  // nothing buffered yet: "a" goes out before waiting
    EXPECT_EQ(leerTodo(out), "a");
    escribir("b");
    leerEntero();  // served from what was already received: no write
    EXPECT_EQ(leerTodo(out), "a");
    escribir("c");
    close(tubo[1]);
    EXPECT_THROW(leerEntero(), FinDeEjecucion);
    EXPECT_EQ(leerTodo(out), "abc");
    detalle::reiniciar(0, 1);
    close(tubo[0]);
    close(out);
}

// ---- Telling the tools where the reads wait ---------------------------------------

// A dialogue of three prompts: two numbers and a word.
void tresPreguntas() {
    escribir("A: ");
    const auto a = leerEntero();
    escribir("B: ");
    const auto b = leerEntero();
    escribirLinea("%d", a + b);
    char palabra[8];
    escribir("C: ");
    leerPalabra(palabra);
    escribirLinea("[%s]", palabra);
}

struct CasoLecturas {
    std::string entrada;
    std::string lecturas;  // "<input given> <output written>" at each wait
    std::optional<int> fin;
};

TEST(Lecturas, EachWaitIsToldWithTheInputGivenAndTheOutputWritten) {
    const std::string no = reintento;
    const CasoLecturas casos[] = {
        // One line at a time, as at a terminal, though all of it is there at once.
        {"3\n4\nhola\n", "0 3\n2 6\n4 11\n", std::nullopt},
        // Two answers on one line are one wait; the word's line is the second.
        {"3 4\nhola\n", "0 3\n4 11\n", std::nullopt},
        // Text that is not a number: its line, then the retry's, each a wait.
        {"x\n3\n4\nfin\n",
         "0 3\n2 " + std::to_string(3 + no.size()) + "\n4 " + std::to_string(6 + no.size()) +
             "\n6 " + std::to_string(11 + no.size()) + "\n",
         std::nullopt},
        // The end of input: the last wait is the one that finds nothing.
        {"3\n", "0 3\n2 6\n", 0},
        {"", "0 3\n", 0},
        // A last line with no newline, its number cut short by the end of input, which
        // is found once: the word's read ends the run with no wait.
        {"3\n4", "0 3\n2 6\n3 6\n", 0},
        // Blank lines before a number: each one a wait of its own.
        {"\n\n3\n4\nz\n", "0 3\n1 3\n2 3\n4 6\n6 11\n", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        const auto dicho = prueba::conLecturas(caso.entrada, tresPreguntas);
        EXPECT_EQ(dicho.lecturas, caso.lecturas);
        EXPECT_EQ(dicho.fin, caso.fin);
        // What the program writes is the same as when nobody asks.
        const auto callado = conEntrada(caso.entrada, tresPreguntas);
        EXPECT_EQ(dicho.salida, callado.salida);
        EXPECT_EQ(dicho.fin, callado.fin);
    }
}

TEST(Lecturas, OnlyADescriptorNumberAsksForThem) {
    for (const std::string valor : {"", "x", "2x", "-1", " 3"}) {
        SCOPED_TRACE(valor);
        const auto r = prueba::conLecturas("3\n4\nhola\n", tresPreguntas, valor);
        EXPECT_EQ(r.lecturas, "");
        EXPECT_EQ(r.salida, "A: B: 7\nC: [hola]\n");
    }
}

TEST(Lecturas, ALineLongerThanTheBufferIsGivenWhole) {
    const std::string largo(200000, 'a');
    std::string guardado;
    const auto r = prueba::conLecturas(largo + "\nfin\n", [&] {
        char campo[8];
        leerLinea(campo);
        guardado = campo;
        leerLinea(campo);
        escribir("%s", campo);
    });
    EXPECT_EQ(guardado, "aaaaaaa");
    EXPECT_EQ(r.salida, "fin");
    // The long line takes several refills; the next line starts at its own wait.
    EXPECT_NE(r.lecturas.find("\n" + std::to_string(largo.size() + 1) + " 0\n"), std::string::npos);
}

// ---- Descriptors in non-blocking mode ----------------------------------------------

// A pipe whose end `extremo` (0 read, 1 write) is in non-blocking mode.
void tuboNoBloqueante(int (&tubo)[2], int extremo) {
    ASSERT_EQ(pipe(tubo), 0);
    ASSERT_EQ(fcntl(tubo[extremo], F_SETFL, fcntl(tubo[extremo], F_GETFL) | O_NONBLOCK), 0);
}

TEST(NoBloqueante, AReadWaitsForTheAnswerTypedAfterThePrompt) {
    int tubo[2];
    tuboNoBloqueante(tubo, 0);
    std::thread teclado([fd = tubo[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(fd, "7\n", 2), 2);
        close(fd);
    });
    int valor = 0;
    const auto r = prueba::leyendoDe(tubo[0], [&] {
        escribir("Número: ");
        valor = leerEntero();
    });
    teclado.join();
    EXPECT_FALSE(r.fin);
    EXPECT_EQ(valor, 7);
    EXPECT_EQ(r.salida, "Número: ");
    close(tubo[0]);
}

TEST(NoBloqueante, OutputWaitsForASlowReader) {
    int tubo[2];
    tuboNoBloqueante(tubo, 1);
    // More than the pipe holds, so the writer finds it full; a write error would end the
    // child with status 1.
    std::string esperado;
    for (int i = 0; i < 40000; ++i) esperado += std::to_string(i) + "\n";
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        close(tubo[0]);
        detalle::reiniciar(0, tubo[1]);
        for (int i = 0; i < 40000; ++i) escribir("%d\n", i);
        detalle::vaciarSalida();
        _exit(0);
    }
    close(tubo[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string leido;
    char trozo[4096];
    for (ssize_t n; (n = read(tubo[0], trozo, sizeof trozo)) > 0;) {
        leido.append(trozo, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(tubo[0]);
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_EQ(leido.size(), esperado.size());
    EXPECT_TRUE(leido == esperado);
}

// ---- Write errors ------------------------------------------------------------------

TEST(ErrorDeEscritura, EndsTheRunWithStatusOneAndTheProgramName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            detalle::reiniciar(0, open("/dev/full", O_WRONLY));
            escribir("hola");
            detalle::vaciarSalida();
        },
        testing::ExitedWithCode(1), "^[a-z_]+: error de escritura\n$");
    EXPECT_EXIT(
        {
            detalle::reiniciar(0, 1);
            close(1);
            escribir("hola");
            detalle::terminar(0);
        },
        testing::ExitedWithCode(1), "error de escritura");
}

// ---- Read errors -------------------------------------------------------------------

TEST(ErrorDeLectura, AnInputTheSystemCannotReadEndsTheRunWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Output goes to standard error here, so the prompt shows it was written before the
    // report, and the report comes once, whole.
    EXPECT_EXIT(
        {
            detalle::reiniciar(open(".", O_RDONLY | O_DIRECTORY), 2);
            escribir("Dime un número: ");
            leerEntero();
            detalle::terminar(0);
        },
        testing::ExitedWithCode(1), "^Dime un número: [a-z_]+: error de lectura\n$");
}

TEST(ErrorDeLectura, AClosedInputIsAnEmptyOneNotAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Standard input itself closed, in a process of its own, and nothing opened between
    // the close and the read: a descriptor opened there would take the number 0, and the
    // read would see an open file instead of a closed one. Output goes to standard error,
    // open already, so that a report of a read error would show.
    EXPECT_EXIT(
        {
            close(0);
            if (fcntl(0, F_GETFD) != -1 || errno != EBADF) _exit(3);  // not closed after all
            detalle::reiniciar(0, 2);
            escribir("Dime un número: ");
            leerEntero();
            detalle::terminar(4);  // an empty input ends the run in the read
        },
        testing::ExitedWithCode(0), "^Dime un número: $");
}

TEST(ErrorDeEscritura, NothingToWriteIsNoError) {
    EXPECT_EXIT(
        {
            detalle::reiniciar(0, open("/dev/full", O_WRONLY));
            detalle::terminar(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

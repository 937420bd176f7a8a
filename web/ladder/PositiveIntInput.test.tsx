import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { PositiveIntInput } from './PositiveIntInput';

function Stake({ start = 10, blank = false, onReport }: { start?: number; blank?: boolean; onReport: (n: number) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <PositiveIntInput
        aria-label="stake"
        value={value}
        blank={blank}
        onChange={(n) => {
          onReport(n);
          setValue(n);
        }}
      />
      <button onClick={() => setValue(500)}>500</button>
    </>
  );
}

const field = () => screen.getByLabelText<HTMLInputElement>('stake');
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

describe('PositiveIntInput', () => {
  it.each([
    ['25', 25],
    ['2.5', 2],
    ['007', 7],
  ])('reports %s as %s at once and keeps showing the typed text', (text, n) => {
    const onReport = vi.fn();
    render(<Stake onReport={onReport} />);
    type(text);
    expect(onReport).toHaveBeenCalledExactlyOnceWith(n);
    expect(field().value).toBe(text);
  });

  it.each(['0', '', '-3', 'abc'])('reports nothing for %j', (text) => {
    const onReport = vi.fn();
    render(<Stake onReport={onReport} />);
    type(text);
    expect(onReport).not.toHaveBeenCalled();
  });

  it('shows the value again when the field is left', () => {
    render(<Stake onReport={() => {}} />);
    type('2.5');
    fireEvent.blur(field());
    expect(field().value).toBe('2');
    type('0');
    expect(field().value).toBe('0');
    fireEvent.blur(field());
    expect(field().value).toBe('2');
  });

  it('a new value from outside drops the typed text', () => {
    render(<Stake onReport={() => {}} />);
    type('2.5');
    act(() => screen.getByText('500').click());
    expect(field().value).toBe('500');
  });

  it('blank leaves the field empty until something is typed', () => {
    render(<Stake blank onReport={() => {}} />);
    expect(field().value).toBe('');
    type('30');
    expect(field().value).toBe('30');
    fireEvent.blur(field());
    expect(field().value).toBe('');
  });

  it('is a numeric field with minimum 1', () => {
    render(<Stake onReport={() => {}} />);
    expect(field()).toMatchObject({ type: 'number', min: '1', inputMode: 'numeric' });
  });
});
